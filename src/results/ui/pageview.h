#pragma once

#include "base/textmatching.h"
#include "conversion/pagepicture.h"

#include <QImage>
#include <QString>
#include <QWidget>

class PageCanvas;
class PageRenderer;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;

// The page a result row came from, as a PageView shows it.
struct PageTarget {
    QString pdfPath;
    QString password; // the one the run used; empty: none
    int page = 1;     // from 1: the row's page
    // The row's text, highlighted where it is found on the page (and on the pages the user goes
    // to from there); empty: no highlight. Matched with options, as the row's mode matched.
    QString highlight;
    MatchOptions options;
    bool layout = false; // the row came from a text in the page's layout
    QString ocrLanguage; // the run read scanned pages with OCR in it; empty: none
};

// Shows one page of a PDF as the worker draws it (never in this process), at the screen's pixel
// ratio, with the rectangles of a text highlighted; says so when the text is not on the page.
// Previous and next page, zoom (fit width, fit page, 50 to 400 %), keys: Page Up and Page Down,
// + and -, Escape (leaves: ends a drawing under way and emits closed()). While a page is drawn it
// shows progress and can be left; the last page drawn stays until the next is there.
//
// Docking it: the window owns a PageRenderer (with PageRenderer::makePageService and its private
// folder), makes one PageView on it, and calls showPage() from "Show Page" on a row, the Space
// key or a click in the detail pane; it hides the view on closed().
class PageView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageView)

public:
    enum class Zoom { FitWidth, FitPage, Percent };
    static constexpr int MinPercent = 50;
    static constexpr int MaxPercent = 400;

    explicit PageView(PageRenderer &renderer, QWidget *parent = nullptr);
    ~PageView() override;

    // Shows target's page (asks the worker for it; pageShown() tells when it is there).
    void showPage(const PageTarget &target);
    const PageTarget &target() const { return m_target; }
    // The page shown or being drawn, from 1, and the document's page count (0 until known).
    int page() const { return m_target.page; }
    int pageCount() const { return m_pageCount; }
    // Goes to another page of the same PDF, the same text highlighted there; ignored past the
    // first or last.
    void goToPage(int page);
    void nextPage() { goToPage(m_target.page + 1); }
    void previousPage() { goToPage(m_target.page - 1); }

    void setZoom(Zoom zoom, int percent = 100);
    Zoom zoom() const { return m_zoom; }
    // The percentage of the page's natural size (at 96 pixels per inch) it is shown at now.
    int zoomPercent() const;
    void zoomIn();
    void zoomOut();

    // True while a page is being drawn.
    bool isRendering() const { return m_request != 0; }
    // Ends the drawing under way, if any; the page shown before stays.
    void stopRendering();
    // Where the text is on the page shown: its rectangles in pixels of the picture, and how
    // many times it was found there.
    const PageHighlight &highlight() const { return m_highlight; }
    // The picture shown, at the resolution it was drawn (null before the first page).
    const QImage &picture() const { return m_picture; }
    // What the line under the page says: the text not found, or why the page was not drawn.
    QString statusText() const;

Q_SIGNALS:
    // The page is on screen (pages: the document's page count).
    void pageShown(int page, int pages);
    // The page could not be drawn; reason says why, as the run's list of failures words it.
    void pageFailed(int page, const QString &reason);
    // Escape or the close button: whoever docked the view hides it.
    void closed();

protected:
    // The view's keys come before the window's shortcuts while it has the focus: Escape leaves
    // the page rather than stopping a run.
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void request();
    void rendered(quint64 id);
    // The resolution the page is drawn at for the zoom and the screen's pixel ratio.
    double wantedDpi() const;
    void updateCanvas();
    void updateControls();

    PageRenderer &m_renderer;
    PageTarget m_target;
    int m_pageCount = 0;
    Zoom m_zoom = Zoom::FitWidth;
    int m_percent = 100;
    quint64 m_request = 0;
    double m_requestedDpi = 0;
    // The picture shown, its resolution and the page it is of.
    QImage m_picture;
    double m_pictureDpi = 0;
    int m_picturePage = 0;
    PageHighlight m_highlight;
    QString m_failure;

    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QLabel *m_pageLabel = nullptr;
    QComboBox *m_zoomList = nullptr;
    QToolButton *m_close = nullptr;
    QScrollArea *m_scroll = nullptr;
    PageCanvas *m_canvas = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_stop = nullptr;
    QLabel *m_status = nullptr;
};
