/*
 * Shows one page of a PDF, drawn by a PageRenderer, in a scroll area, with a highlight painted
 * over the places where a row's text was found. showPage, goToPage and setZoom all lead to
 * request(), which cancels any drawing under way and keeps the new request id in m_request. The
 * renderer's rendered signal reports each finished id, and only the one matching m_request is
 * taken, converted and shown. m_picture, m_pictureDpi and m_picturePage describe what is on
 * screen, while m_target may already name a page still being drawn. updateControls refreshes the
 * label, buttons, progress and status after each change of state.
 */
#include "results/ui/pageview.h"

#include "conversion/pagerenderer.h"
#include "engine/failuretext.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// 100 % is the page at the size it would print on a screen of 96 pixels per inch.
constexpr double NaturalDpi = 96;
// Pictures are drawn again when the zoom wants a resolution this much off the one shown.
constexpr double RedrawRatio = 1.15;
// Must stay ascending: zoomIn scans it forward for the first step above the current percent, and
// zoomOut scans it backward for the first step below it.
constexpr int ZoomSteps[] = {50, 75, 100, 125, 150, 200, 300, 400};
} // namespace

// The page's picture at the zoom's size, the highlight over it.
class PageCanvas final : public QWidget {
public:
    explicit PageCanvas(QWidget *parent = nullptr) : QWidget(parent) {}

    // size is in device-independent pixels, not the picture's pixels. The fixed size is what the
    // scroll area scrolls over.
    void show(const QImage &picture, const QList<QRectF> &rectangles, QSize size) {
        m_picture = picture;
        m_rectangles = rectangles;
        setFixedSize(size);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // The background is filled first, so a null picture leaves an empty canvas.
        painter.fillRect(rect(), palette().window());
        if (m_picture.isNull())
            return;
        // The picture's pixels to the widget's: rectangles are in the picture's pixels. Drawn
        // for the zoom, the picture is mostly shown pixel for pixel; smoothed where it is not.
        const double scale = double(width()) / m_picture.width();
        // Example: a picture drawn at 192 dpi for a pixel ratio of 2 at 100 % gets a canvas half
        // its width. That gives scale 0.5, and 0.5 × 2 = 1, so no smoothing is needed.
        if (std::abs(scale * devicePixelRatioF() - 1) > 0.01)
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Scaling the painter maps the picture and the rectangles, both in picture pixels, with
        // the same factor.
        painter.scale(scale, scale);
        painter.drawImage(QPointF(0, 0), m_picture);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 220, 0, 100));
        for (const QRectF &rectangle : m_rectangles)
            painter.drawRect(rectangle.adjusted(-1, -1, 1, 1));
    }

private:
    QImage m_picture;
    QList<QRectF> m_rectangles;
};

PageView::PageView(PageRenderer &renderer, QWidget *parent)
    : QWidget(parent), m_renderer(renderer) {
    setObjectName(QStringLiteral("PageView"));
    // The view takes the focus and its controls never do, so Page Up, Page Down, + and - reach
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    m_previous = new QToolButton;
    m_previous->setText(QStringLiteral("◀"));
    m_previous->setToolTip(QStringLiteral("Previous page (Page Up)"));
    m_next = new QToolButton;
    m_next->setText(QStringLiteral("▶"));
    m_next->setToolTip(QStringLiteral("Next page (Page Down)"));
    m_pageLabel = new QLabel;
    m_zoomList = new QComboBox;
    m_zoomList->setToolTip(QStringLiteral("Zoom (+ and -)"));
    // The data -1 and -2 mark the fit modes. Percent items carry their percent, which setZoom
    // clamps to 50–400, so it is never negative.
    m_zoomList->addItem(QStringLiteral("Fit width"), -1);
    m_zoomList->addItem(QStringLiteral("Fit page"), -2);
    for (const int percent : ZoomSteps)
        m_zoomList->addItem(QStringLiteral("%1 %").arg(percent), percent);
    m_zoomList->setFocusPolicy(Qt::NoFocus);
    m_close = new QToolButton;
    m_close->setText(QStringLiteral("✕"));
    m_close->setToolTip(QStringLiteral("Close the page (Esc)"));
    for (QToolButton *button : {m_previous, m_next, m_close})
        button->setFocusPolicy(Qt::NoFocus);

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_previous);
    bar->addWidget(m_pageLabel);
    bar->addWidget(m_next);
    bar->addStretch(1);
    bar->addWidget(m_zoomList);
    bar->addWidget(m_close);

    m_canvas = new PageCanvas;
    m_scroll = new QScrollArea;
    m_scroll->setWidget(m_canvas);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setFocusPolicy(Qt::NoFocus);

    m_progress = new QProgressBar;
    m_progress->setRange(0, 0); // the worker tells no progress within a page
    m_progress->setTextVisible(false);
    m_stop = new QPushButton(QStringLiteral("Stop"));
    m_stop->setToolTip(QStringLiteral("Stop drawing the page; the page shown before stays."));
    m_stop->setFocusPolicy(Qt::NoFocus);
    m_status = new QLabel;
    m_status->setWordWrap(true);
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(m_progress);
    statusRow->addWidget(m_stop);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    layout->addLayout(statusRow);

    connect(m_previous, &QToolButton::clicked, this, &PageView::previousPage);
    connect(m_next, &QToolButton::clicked, this, &PageView::nextPage);
    // Drawing is stopped before closed() is emitted, so no picture keeps being drawn for a hidden
    // view.
    connect(m_close, &QToolButton::clicked, this, [this] {
        stopRendering();
        Q_EMIT closed();
    });
    connect(m_stop, &QPushButton::clicked, this, &PageView::stopRendering);
    connect(m_zoomList, &QComboBox::activated, this, [this](int index) {
        const int value = m_zoomList->itemData(index).toInt();
        if (value == -1)
            setZoom(Zoom::FitWidth);
        else if (value == -2)
            setZoom(Zoom::FitPage);
        else
            setZoom(Zoom::Percent, value);
    });
    // The renderer reports every finished request by id; rendered() drops any id that is not the
    // current one.
    connect(&m_renderer, &PageRenderer::rendered, this, &PageView::rendered);
    updateControls();
}

PageView::~PageView() {
    stopRendering();
}

void PageView::showPage(const PageTarget &target) {
    // The comparison is made before m_target is replaced. A new file resets the count, picture and
    // highlight, so none of the previous document's state is shown for it. The same file keeps its
    // old picture on screen until the new page arrives.
    const bool sameFile = target.pdfPath == m_target.pdfPath;
    m_target = target;
    if (!sameFile) {
        m_pageCount = 0;
        m_picture = QImage();
        m_picturePage = 0;
        m_highlight = {};
    }
    request();
}

void PageView::goToPage(int page) {
    // A page count of 0 means unknown, so any page from 1 up is accepted until the worker reports
    // the count. An empty path means no document has been shown yet.
    if (page < 1 || (m_pageCount > 0 && page > m_pageCount) || m_target.pdfPath.isEmpty())
        return;
    m_target.page = page;
    request();
}

void PageView::request() {
    // Cancelling first keeps at most one request outstanding, and clearing the failure lets the
    // status say the page is being drawn.
    stopRendering();
    m_failure.clear();
    PagePictureRequest request;
    request.pdfPath = m_target.pdfPath;
    request.password = m_target.password;
    request.page = m_target.page;
    request.dpi = wantedDpi();
    request.layout = m_target.layout;
    request.ocrLanguage = m_target.ocrLanguage;
    m_requestedDpi = request.dpi;
    m_request = m_renderer.render(request);
    updateControls();
}

void PageView::stopRendering() {
    if (m_request == 0)
        return;
    m_renderer.cancel(m_request);
    // Zeroing the id makes a late rendered() for the cancelled request a no-op.
    m_request = 0;
    updateControls();
}

void PageView::rendered(quint64 id) {
    if (id != m_request)
        return;
    // m_request is cleared before the result is taken, so isRendering() is already false when the
    // controls are updated.
    m_request = 0;
    const std::optional<RenderedPage> page = m_renderer.take(id);
    if (!page)
        return;
    // A count of 0 from the worker keeps the count already known.
    if (page->pageCount > 0)
        m_pageCount = page->pageCount;
    if (page->failure != ConversionFailure::None) {
        // Returning here, before m_picture is replaced, keeps the page shown before. The wording
        // depends on whether the run used a password.
        m_failure = RunReasons::forFailure(page->failure, !m_target.password.isEmpty()).mid(4);
        updateControls();
        Q_EMIT pageFailed(m_target.page, m_failure);
        return;
    }
    const PagePicture &picture = page->picture;
    // The worker's rows are packed; the copy in the format the screen draws fastest is
    // converted once, not at every paint.
    m_picture = QImage(reinterpret_cast<const uchar *>(picture.rgb.constData()), picture.width,
                       picture.height, qsizetype(picture.width) * 3, QImage::Format_RGB888)
                    .convertToFormat(QImage::Format_RGB32);
    // The resolution and page come from the request echoed back, not from the current zoom, so
    // updateCanvas can scale the picture if the zoom changed while it was drawn.
    m_pictureDpi = page->request.dpi;
    m_picturePage = page->request.page;
    m_highlight = m_target.highlight.isEmpty()
                      ? PageHighlight{}
                      : locateText(page->words, m_target.highlight, m_target.options);
    updateCanvas();
    updateControls();
    // The first rectangle in sight.
    if (!m_highlight.rectangles.isEmpty()) {
        // Rectangles are in picture pixels; scale turns them into canvas pixels. The margins, 50
        // across and a third of the viewport down, keep the first match away from the edges.
        const double scale = double(m_canvas->width()) / m_picture.width();
        const QRectF first = m_highlight.rectangles.constFirst();
        m_scroll->ensureVisible(int(first.center().x() * scale), int(first.center().y() * scale),
                                50, m_scroll->viewport()->height() / 3);
    }
    Q_EMIT pageShown(m_target.page, m_pageCount);
}

// The result is in device pixels. Example: Percent 150 at a pixel ratio of 2 gives 96 × 1.5 × 2 =
// 288.
double PageView::wantedDpi() const {
    const double ratio = devicePixelRatioF();
    double dpi = NaturalDpi * (m_zoom == Zoom::Percent ? m_percent : 100) / 100.0;
    // A fit needs the page's size, known from its picture; an A4 page is assumed before.
    if (m_zoom != Zoom::Percent) {
        // Once a picture exists, its size in inches is pixels / dpi; for example, 1654 px at 200
        // dpi is 8.27 in.
        QSizeF inches(8.27, 11.69);
        if (!m_picture.isNull() && m_pictureDpi > 0)
            inches = QSizeF(m_picture.width() / m_pictureDpi, m_picture.height() / m_pictureDpi);
        // Example: an 804 × 600 viewport leaves 800 × 596. Fit width gives 800 / 8.27 ≈ 96.7; fit
        // page takes the smaller of that and 596 / 11.69 ≈ 51.0.
        const QSize room = m_scroll->viewport()->size() - QSize(4, 4);
        const double across = std::max(1, room.width()) / inches.width();
        dpi = m_zoom == Zoom::FitWidth
                  ? across
                  : std::min(across, std::max(1, room.height()) / inches.height());
        // The scroll bar that a page taller than the room brings takes width too.
        if (m_zoom == Zoom::FitWidth && across * inches.height() > room.height())
            dpi = std::max(1, room.width() - m_scroll->verticalScrollBar()->sizeHint().width()) /
                  inches.width();
    }
    // The 18–1200 clamp also bounds the fit modes for tiny or huge viewports.
    return std::clamp(dpi * ratio, 18.0, 1200.0);
}

int PageView::zoomPercent() const {
    // This inverts wantedDpi's mapping: 288 / 2 / 96 × 100 = 150. In fit modes it reports the
    // effective percent.
    return int(std::lround(wantedDpi() / devicePixelRatioF() / NaturalDpi * 100));
}

void PageView::setZoom(Zoom zoom, int percent) {
    m_zoom = zoom;
    // The percent is clamped even in the fit modes, where wantedDpi ignores it.
    m_percent = std::clamp(percent, MinPercent, MaxPercent);
    const int data = zoom == Zoom::FitWidth ? -1 : zoom == Zoom::FitPage ? -2 : m_percent;
    const int index = m_zoomList->findData(data);
    if (index >= 0)
        m_zoomList->setCurrentIndex(index);
    else
        m_zoomList->setCurrentText(QStringLiteral("%1 %").arg(m_percent));
    updateCanvas();
    // A picture drawn for another size would show blurred: it is drawn again.
    if (!m_picture.isNull() && !isRendering()) {
        const double ratio = wantedDpi() / m_pictureDpi;
        if (ratio > RedrawRatio || ratio < 1 / RedrawRatio)
            request();
    }
}

void PageView::zoomIn() {
    // Starting from the effective percent, fit width at 97 % steps to 100. At 400 or above, it
    // stays at MaxPercent.
    const int now = zoomPercent();
    for (const int step : ZoomSteps) {
        if (step > now) {
            setZoom(Zoom::Percent, step);
            return;
        }
    }
    setZoom(Zoom::Percent, MaxPercent);
}

void PageView::zoomOut() {
    // Mirrors zoomIn; at 50 or below, it stays at MinPercent.
    const int now = zoomPercent();
    for (auto step = std::rbegin(ZoomSteps); step != std::rend(ZoomSteps); ++step) {
        if (*step < now) {
            setZoom(Zoom::Percent, *step);
            return;
        }
    }
    setZoom(Zoom::Percent, MinPercent);
}

void PageView::updateCanvas() {
    if (m_picture.isNull()) {
        // With no picture, the canvas shrinks to 1 × 1 and paints only its background.
        m_canvas->show(QImage(), {}, QSize(1, 1));
        return;
    }
    // On screen the picture takes the size the zoom wants, in device-independent pixels.
    const double scale = wantedDpi() / m_pictureDpi / devicePixelRatioF();
    const QSize size(std::max(1, int(std::lround(m_picture.width() * scale))),
                     std::max(1, int(std::lround(m_picture.height() * scale))));
    m_canvas->show(m_picture, m_highlight.rectangles, size);
}

QString PageView::statusText() const {
    // The order is failure, then drawing, then text not found.
    if (!m_failure.isEmpty())
        return QStringLiteral("Page %1 could not be drawn: %2").arg(m_target.page).arg(m_failure);
    if (isRendering())
        return QStringLiteral("Drawing page %1…").arg(m_target.page);
    // Not found is reported only when the picture on screen is of the target page, so an older
    // page's result is never told while another page loads.
    if (!m_target.highlight.isEmpty() && m_picturePage == m_target.page &&
        m_highlight.occurrences == 0)
        return QStringLiteral("The row's text was not found on this page; the page is shown "
                              "without a highlight.");
    return {};
}

void PageView::updateControls() {
    m_pageLabel->setText(m_pageCount > 0
                             ? QStringLiteral("Page %1 of %2").arg(m_target.page).arg(m_pageCount)
                             : QStringLiteral("Page %1").arg(m_target.page));
    m_previous->setEnabled(m_target.page > 1);
    // Next stays enabled while the count is unknown; goToPage checks the bounds once the count is
    // known.
    m_next->setEnabled(m_pageCount == 0 || m_target.page < m_pageCount);
    m_progress->setVisible(isRendering());
    m_stop->setVisible(isRendering());
    m_status->setText(statusText());
}

bool PageView::event(QEvent *event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Accepting ShortcutOverride for these unmodified or keypad keys makes Qt deliver them to
        // keyPressEvent rather than firing the window's shortcuts.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            switch (key->key()) {
            case Qt::Key_Escape:
            case Qt::Key_PageDown:
            case Qt::Key_PageUp:
            case Qt::Key_Plus:
            case Qt::Key_Equal:
            case Qt::Key_Minus:
                event->accept();
                return true;
            default:
                break;
            }
        }
    }
    return QWidget::event(event);
}

void PageView::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_PageDown:
        nextPage();
        return;
    case Qt::Key_PageUp:
        previousPage();
        return;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomIn();
        return;
    case Qt::Key_Minus:
        zoomOut();
        return;
    case Qt::Key_Escape:
        stopRendering();
        Q_EMIT closed();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void PageView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The fit modes depend on the viewport size, so they are applied again. A redraw follows only
    // if the change passes RedrawRatio. Percent zoom is left alone.
    if (m_zoom != Zoom::Percent)
        setZoom(m_zoom, m_percent);
}
