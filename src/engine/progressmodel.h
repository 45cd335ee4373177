#pragma once

#include <QObject>
#include <QString>

#include <optional>

// What the main window's progress bar shows: a caption drawn on it and a value of 0 to 100.
class ProgressModel final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressModel)

public:
    explicit ProgressModel(QObject *parent = nullptr) : QObject(parent) {}

    static QString restingCaption() { return QStringLiteral("Progress Bar"); }
    // How often a conversion that is waited for moves the feedback on, and how many polls pass
    // before it shows.
    static constexpr int PollMilliseconds = 100;
    static constexpr int QuietPolls = 50;
    // What the caption adds while OCR reads a page of the file: "OCR page 2 of 7".
    static QString ocrPageCaption(int page, int pages);

    const QString &caption() const { return m_caption; }
    int value() const { return m_value; }
    void setCaption(const QString &caption);
    void setValue(int value);
    void reset();
    // Shows the feedback of progressAtPoll for a conversion started at caption and value.
    void showPoll(int pollCount, const QString &caption, int value, int fileCount);

Q_SIGNALS:
    void changed();

private:
    QString m_caption = restingCaption();
    int m_value = 0;
};

// What the bar shows after a number of 100 ms polls of one conversion, started with the bar's
// caption and value and the run's file count (0 when there is none). Empty parts stay as they are.
struct PollFeedback {
    std::optional<QString> caption;
    std::optional<int> value;
};
PollFeedback progressAtPoll(int pollCount, const QString &caption, int value, int fileCount);
