// The pointers read from pointer files beside the program, each with the hotspot its file
// names, and the window icon drawn sharp on a screen of twice the density.
#include "engine/ui/dialogpointer.h"
#include "pdffixtures.h"

#include <QApplication>
#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace PdfFixtures;

namespace {

// A Windows cursor file: an icon file as Qt writes it, marked a cursor, with the hotspot in its
// directory entry.
QByteArray cursorFile(QPoint hotspot) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::darkBlue);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    if (!writer.write(image))
        return {};
    QByteArray bytes = buffer.data();
    qToLittleEndian<quint16>(2, bytes.data() + 2);
    qToLittleEndian<quint16>(quint16(hotspot.x()), bytes.data() + 6 + 4);
    qToLittleEndian<quint16>(quint16(hotspot.y()), bytes.data() + 6 + 6);
    return bytes;
}

QByteArray iconFile() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::darkBlue);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "ico").write(image);
    return buffer.data();
}

const QByteArray Bitmap = "#define hand_width 8\n#define hand_height 8\n#define hand_x_hot 3\n"
                          "#define hand_y_hot 4\nstatic unsigned char hand_bits[] = {\n"
                          "0xff, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xff};\n";
const QByteArray BitmapWithoutHotspot =
    "#define hand_width 8\n#define hand_height 8\nstatic unsigned char hand_bits[] = {\n"
    "0xff, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xff};\n";
const QByteArray Pixmap = "/* XPM */\nstatic char *hand[] = {\n\"4 4 2 1 2 1\",\n"
                          "\"  c None\",\n\"X c #000000\",\n\"XXXX\",\n\"X  X\",\n\"X  X\",\n"
                          "\"XXXX\"};\n";

} // namespace

class TestPointerFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hotspotFromTheFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QPoint>("hotspot");
        if (QImageWriter::supportedImageFormats().contains("ico")) {
            QTest::newRow("cursor") << "HAND-M.CUR" << cursorFile({5, 7}) << QPoint(5, 7);
            QTest::newRow("cursor at its corner")
                << "HAND-M.CUR" << cursorFile({0, 0}) << QPoint(0, 0);
            // Outside the image: the middle, as for a file that names none.
            QTest::newRow("cursor outside")
                << "HAND-M.CUR" << cursorFile({40, 2}) << QPoint(16, 16);
            QTest::newRow("icon") << "HAND-M.CUR" << iconFile() << QPoint(16, 16);
        }
        QTest::newRow("X bitmap") << "HAND-M.CUR" << Bitmap << QPoint(3, 4);
        QTest::newRow("X bitmap, none named") << "hand.xbm" << BitmapWithoutHotspot << QPoint(4, 4);
        QTest::newRow("X pixmap") << "hand.xpm" << Pixmap << QPoint(2, 1);
    }
    void hotspotFromTheFile() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QPoint, hotspot);
        QVERIFY(!bytes.isEmpty());
        QTemporaryDir dir;
        writeFile(dir.filePath(name), bytes);
        const std::optional<QCursor> pointer = pointerFromFile(dir.filePath(name));
        QVERIFY(pointer);
        QCOMPARE(pointer->shape(), Qt::BitmapCursor);
        QCOMPARE(pointer->hotSpot(), hotspot);
    }

    void noPointerWithoutAnImage() {
        QTemporaryDir dir;
        QVERIFY(!pointerFromFile(dir.filePath(QStringLiteral("HAND-M.CUR"))));
        writeFile(dir.filePath(QStringLiteral("HAND-M.CUR")), "not an image");
        QVERIFY(!pointerFromFile(dir.filePath(QStringLiteral("HAND-M.CUR"))));
    }

    // This program runs at twice the density (see main): the window icon has the pixels for it.
    void theWindowIconIsSharpAtTwiceTheDensity() {
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
        const QIcon icon(QStringLiteral(":/icons/tessaline.png"));
        const QPixmap large = icon.pixmap(QSize(256, 256));
        QCOMPARE(large.size(), QSize(512, 512));
        QCOMPARE(large.devicePixelRatio(), 2.0);
    }
};

int main(int argc, char **argv) {
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestPointerFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pointerfiles.moc"
