// Draws the example PDFs that ship beside the program, one for each way of extracting lines.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextStream>

#include <utility>
#include <vector>

namespace {

using Sample = std::pair<QString, QStringList>;

std::vector<Sample> samples() {
    std::vector<Sample> all;
    // Lines to keep or drop by a text: try "Overdue", or not containing "Paid".
    all.emplace_back(QStringLiteral("invoices.pdf"),
                     QStringList{QStringLiteral("Invoices, spring quarter"), QString(),
                                 QStringLiteral("Invoice 1001 Harbour Bakery 120.00 Paid"),
                                 QStringLiteral("Invoice 1002 North Mill Ltd 75.50 Overdue"),
                                 QStringLiteral("Invoice 1003 Copper Kettle 310.25 Paid"),
                                 QStringLiteral("Invoice 1004 Lantern Books 42.00 Open"),
                                 QStringLiteral("Invoice 1005 Harbour Bakery 98.40 Overdue"),
                                 QStringLiteral("Invoice 1006 Riverside Garage 560.00 Paid"),
                                 QString(), QStringLiteral("Questions: accounts@example.com")});
    // Two records of one layout: lines 2 and 3 hold the name and the phone in both.
    all.emplace_back(
        QStringLiteral("customer-record-1.pdf"),
        QStringList{QStringLiteral("CUSTOMER RECORD"), QStringLiteral("Name: Ada Marsh"),
                    QStringLiteral("Phone: 555-0142"), QStringLiteral("City: Port Ellery"),
                    QStringLiteral("Member since: 2015")});
    all.emplace_back(QStringLiteral("customer-record-2.pdf"),
                     QStringList{QStringLiteral("CUSTOMER RECORD"),
                                 QStringLiteral("Name: Tomas Reed"),
                                 QStringLiteral("Phone: 555-0187"), QStringLiteral("City: Wexby"),
                                 QStringLiteral("Member since: 2019")});
    // Text between markers: try X "[" and Y "]", or X "<" and Y ">".
    all.emplace_back(
        QStringLiteral("order-notes.pdf"),
        QStringList{
            QStringLiteral("Order notes"), QString(),
            QStringLiteral("Parcel [A-1043] left the depot; contact <dispatch@example.com>."),
            QStringLiteral("Parcel [A-1044] held for signature."),
            QStringLiteral("Parcels [B-2001] and [B-2002] merged into one delivery."),
            QStringLiteral("Returns go to <returns@example.com> within 30 days.")});
    // Emily Dickinson's "I'm nobody! Who are you?" as first printed (1891): the text-set example.
    all.emplace_back(QStringLiteral("poem.pdf"),
                     QStringList{QStringLiteral("I'm nobody! Who are you?"),
                                 QStringLiteral("   Are you nobody, too?"),
                                 QStringLiteral("Then there's a pair of us - don't tell!"),
                                 QStringLiteral("   They'd banish us, you know."), QString(),
                                 QStringLiteral("How dreary to be somebody!"),
                                 QStringLiteral("   How public, like a frog"),
                                 QStringLiteral("To tell your name the livelong day"),
                                 QStringLiteral("   To an admiring bog!"), QString(),
                                 QStringLiteral("- Emily Dickinson")});
    return all;
}

bool draw(const QString &path, const QStringList &lines) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    writer.setTitle(QFileInfo(path).completeBaseName());
    QPainter painter(&writer);
    // A monospaced face keeps the columns and has no ligatures to merge letters.
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(11);
    painter.setFont(font);
    int y = 60;
    for (const QString &line : lines) {
        painter.drawText(50, y, line);
        y += 18;
    }
    return painter.end();
}

} // namespace

int main(int argc, char *argv[]) {
    // Drawn at build time, where there may be no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        err << "usage: makesamples FOLDER" << Qt::endl;
        return 2;
    }
    const QDir folder(arguments.at(1));
    if (!QDir().mkpath(folder.path())) {
        err << "makesamples: cannot make " << folder.path() << Qt::endl;
        return 1;
    }
    for (const auto &[name, lines] : samples()) {
        if (!draw(folder.filePath(name), lines)) {
            err << "makesamples: cannot write " << folder.filePath(name) << Qt::endl;
            return 1;
        }
    }
    return 0;
}
