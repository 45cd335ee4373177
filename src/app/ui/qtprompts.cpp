#include "app/ui/qtprompts.h"

#include "base/applicationtitle.h"
#include "engine/failuretext.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QString title() {
    return applicationTitle();
}

// Message texts break lines with CR or CR LF; Qt's boxes want LF.
QString forDisplay(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QRect screenArea(const QWidget *parent) {
    const QScreen *screen =
        parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 720);
}

// A path wider than width, cut in the middle of its folders so that its file name shows whole;
// a file name too wide for that is cut in the middle with the rest.
QString elidedPath(const QString &path, const QFontMetrics &metrics, int width) {
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    const qsizetype slash =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(slash + 1);
    const int room = width - metrics.horizontalAdvance(name);
    if (slash < 0 || room < width / 4)
        return metrics.elidedText(path, Qt::ElideMiddle, width);
    return metrics.elidedText(path.left(slash + 1), Qt::ElideMiddle, room) + name;
}

// How a failure list puts a file's reason after its path: "PATH  - reason".
const QString ReasonMark = QStringLiteral("  - ");

// Lines too wide for a good share of the screen: a path is cut in the middle, also the path
// before a failure's reason, so that the box keeps its buttons and the file name shows. Other
// lines stay whole for the box to wrap, as a sentence cut is not read; only a word too wide for
// any line (a path without spaces in a sentence) is cut, as a path is. The whole text goes to
// the tooltip when something was cut.
QString fitted(const QString &text, const QWidget *parent, bool &cut) {
    const QFontMetrics metrics(parent ? parent->font() : QApplication::font());
    const int width = screenArea(parent).width() * 3 / 5;
    QStringList lines = text.split(QLatin1Char('\n'));
    cut = false;
    for (QString &line : lines) {
        if (metrics.horizontalAdvance(line) <= width)
            continue;
        QString shown;
        if (QDir::isAbsolutePath(line)) {
            qsizetype pathEnd = line.lastIndexOf(ReasonMark);
            if (pathEnd <= 0)
                pathEnd = line.size();
            const QString reason = line.mid(pathEnd);
            const int room = std::max(width / 2, width - metrics.horizontalAdvance(reason));
            shown = elidedPath(line.left(pathEnd), metrics, room) + reason;
        } else {
            QStringList words = line.split(QLatin1Char(' '));
            for (QString &word : words)
                word = elidedPath(word, metrics, width);
            shown = words.join(QLatin1Char(' '));
        }
        if (shown != line) {
            line = shown;
            cut = true;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// A prompt's sentences wrap rather than widen its dialog past the screen.
void wrapLabel(QInputDialog &box) {
    if (auto *label = box.findChild<QLabel *>())
        label->setWordWrap(true);
}

// A message too long for a box (a failure list of many files, a help text) scrolls inside its
// box, and can be selected and copied; the text is the same. Its lines wrap at the box's edge: a
// sentence between words, a path anywhere, so that nothing runs off to the right.
constexpr int LinesInABox = 20;

// The files named under a run's failure list, one a line; 0 without such a list.
int failedFileCount(const QString &text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    const qsizetype heading = lines.indexOf(RunReasons::ListHeading);
    if (heading < 0)
        return 0;
    return int(std::count_if(lines.cbegin() + heading + 1, lines.cend(),
                             [](const QString &line) { return !line.trimmed().isEmpty(); }));
}

QString failedFilesCaption(int count) {
    return count == 1 ? QStringLiteral("1 file could not be read.")
                      : QStringLiteral("%1 files could not be read.").arg(count);
}

void showLongMessage(QWidget *parent, const QString &caption, const QString &text) {
    QDialog box(parent);
    box.setWindowTitle(caption);
    auto *view = new QPlainTextEdit(text);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    auto *layout = new QVBoxLayout(&box);
    layout->addWidget(view);
    if (const int failed = failedFileCount(text); failed > 0) {
        auto *count = new QLabel(failedFilesCaption(failed));
        count->setObjectName(QStringLiteral("FailedFileCount"));
        layout->addWidget(count);
    }
    layout->addWidget(buttons);
    const QRect area = screenArea(parent);
    const QFontMetrics metrics(view->font());
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Paragraphs read best at about a hundred characters a line.
    const int readable = metrics.averageCharWidth() * 100;
    box.resize(std::min({widest + 80, readable + 80, area.width() * 4 / 5}),
               std::min(metrics.lineSpacing() * (LinesInABox + 2) + 80, area.height() * 4 / 5));
    box.exec();
}

} // namespace

void QtPrompts::message(const QString &text) {
    const QString shown = forDisplay(text);
    if (shown.count(QLatin1Char('\n')) >= LinesInABox) {
        showLongMessage(m_parent, title(), shown);
        return;
    }
    bool cut = false;
    QMessageBox box(QMessageBox::Information, title(), fitted(shown, m_parent, cut),
                    QMessageBox::Ok, m_parent);
    if (cut)
        box.setToolTip(shown);
    if (const int failed = failedFileCount(shown); failed > 0)
        box.setInformativeText(failedFilesCaption(failed));
    // Wide enough that the title shows, also over "Done." alone. Only a short text is widened:
    // a minimum width on a label the box wraps would cut its lines instead.
    const QFont font = m_parent ? m_parent->font() : QApplication::font();
    const QFontMetrics metrics(font);
    const int minimum = 16 * QFontInfo(font).pixelSize();
    const QStringList lines = shown.split(QLatin1Char('\n'));
    if (std::all_of(lines.cbegin(), lines.cend(),
                    [&](const QString &line) { return metrics.horizontalAdvance(line) < minimum; }))
        box.setStyleSheet(QStringLiteral("QLabel { min-width: 16em; }"));
    box.exec();
}

bool QtPrompts::question(const QString &text) {
    bool cut = false;
    QMessageBox box(QMessageBox::Question, title(), fitted(forDisplay(text), m_parent, cut),
                    QMessageBox::Yes | QMessageBox::No, m_parent);
    if (cut)
        box.setToolTip(forDisplay(text));
    return box.exec() == QMessageBox::Yes;
}

void QtPrompts::errorReport(const QString &text) {
    bool cut = false;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Application Error"),
                    fitted(forDisplay(text), m_parent, cut), QMessageBox::Ok, m_parent);
    if (cut)
        box.setToolTip(forDisplay(text));
    box.exec();
}

std::optional<QString> QtPrompts::inputBox(const QString &prompt, const QString &caption,
                                           const QString &preset) {
    QInputDialog box(m_parent);
    box.setWindowTitle(caption.isEmpty() ? title() : caption);
    bool cut = false;
    box.setLabelText(fitted(forDisplay(prompt), m_parent, cut));
    if (cut)
        box.setToolTip(forDisplay(prompt));
    wrapLabel(box);
    box.setTextValue(preset);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

QString QtPrompts::password(const QString &prompt, const QString &caption) {
    QInputDialog box(m_parent);
    box.setWindowTitle(caption.isEmpty() ? title() : caption);
    bool cut = false;
    box.setLabelText(fitted(forDisplay(prompt), m_parent, cut));
    if (cut)
        box.setToolTip(forDisplay(prompt));
    wrapLabel(box);
    box.setTextEchoMode(QLineEdit::Password);
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

PasswordAnswer QtPrompts::runPassword(const QString &prompt, const QString &caption) {
    QDialog box(m_parent);
    box.setObjectName(QStringLiteral("RunPassword"));
    box.setWindowTitle(caption.isEmpty() ? title() : caption);
    bool cut = false;
    auto *label = new QLabel(fitted(forDisplay(prompt), m_parent, cut));
    if (cut)
        label->setToolTip(forDisplay(prompt));
    label->setWordWrap(true);
    // Room for a path that wraps once, so that the next file's prompt is as tall as this one.
    label->setMinimumHeight(label->fontMetrics().lineSpacing() * 4);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *edit = new QLineEdit;
    edit->setEchoMode(QLineEdit::Password);
    auto *remaining = new QCheckBox(QStringLiteral("Use this password for the remaining files"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Stopping the run is no answer to this file's question: it stands apart, at the other end.
    QPushButton *stop =
        buttons->addButton(QStringLiteral("Stop the Run"), QDialogButtonBox::ResetRole);
    bool stopped = false;
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    QObject::connect(stop, &QPushButton::clicked, &box, [&] {
        stopped = true;
        box.reject();
    });
    auto *layout = new QVBoxLayout(&box);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(remaining);
    layout->addWidget(buttons);
    // One prompt follows another through a run: each comes where and as large as the last one
    // was left, whatever the length of its file's path.
    if (m_passwordPlace.isValid()) {
        box.resize(m_passwordPlace.size());
        box.move(m_passwordPlace.topLeft());
    } else {
        const int wide = std::min(screenArea(m_parent).width() * 3 / 5,
                                  label->fontMetrics().averageCharWidth() * 70);
        box.resize(std::max(box.sizeHint().width(), wide), box.sizeHint().height());
    }
    PasswordAnswer answer;
    // Cancel keeps its meaning: no password for this file.
    const int result = box.exec();
    m_passwordPlace = QRect(box.pos(), box.size());
    if (result == QDialog::Accepted) {
        answer.password = edit->text();
        answer.forRemaining = remaining->isChecked();
    }
    answer.stopRun = stopped;
    return answer;
}

QStringList QtPrompts::openFileNames(const QString &caption, const QString &filters,
                                     const QString &folder) {
    return QFileDialog::getOpenFileNames(m_parent, caption, folder, filters);
}

QString QtPrompts::saveFileName(const QString &caption, const QString &filters,
                                const QString &folder) {
    // The overwrite question is the command's own. A name typed without an extension gets the
    // one of the chosen filter.
    QFileDialog dialog(m_parent, caption, folder, filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
            dialog.setDefaultSuffix(filter.contains(QStringLiteral("*.txt")) ? QStringLiteral("txt")
                                                                             : QString());
        });
    if (folder.isEmpty() || QFileInfo(folder).isDir())
        dialog.selectFile(QStringLiteral("results.txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtPrompts::existingFolder(const QString &caption, const QString &initialFolder) {
    return QFileDialog::getExistingDirectory(m_parent, caption, initialFolder);
}
