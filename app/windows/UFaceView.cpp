/*
 * Shows one face of a label document on a draw site inside a scroll area, with a ruler on two
 * sides, a corner square where they meet, and combo boxes that pick the sheet, the face and the
 * zoom. Switching sheet or face first writes the site's edits back through StoreFace; loadFace
 * then empties the undo history and rebuilds the site from the document. A failure there becomes a
 * message that hides the site. applyZoom and followSite keep the rulers' scale, offset and length
 * in step with the site. The flag filling_ mutes the combo handlers while the boxes are refilled
 * in code.
 */
#include "app/windows/UFaceView.h"

#include "app/UDataMain.h"
#include "canvas/UGrid.h"
#include "core/Messages.h"
#include "document/UFaceExport.h"
#include "document/ULabelData.h"
#include "editor/FaceSite.h"
#include "editor/UAction.h"
#include "editor/UDOAction.h"
#include "editor/UDSNotifyCatcher.h"
#include "editor/UGuideEditor.h"
#include "editor/windows/Ruler.h"
#include "editor/windows/UDrawSiteEx.h"
#include "objects/UDOPlacement.h"
#include "objects/UDrawObject.h"
#include "paper/UFaceInfo.h"
#include "paper/UPaperInfo.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The zooms offered; 0 fits the page into the window.
const int kZooms[] = {0, 50, 75, 100, 150, 200, 300, 400};
// Thickness in pixels of both rulers and the side of the corner square, so the corner fits exactly
// where the two rulers meet in the grid.
constexpr int kRulerBreadth = 20;
// Space left around the page when it is fitted into the window.
constexpr int kFitMargin = 24;

}  // namespace

// The square where the rulers meet: pressing it starts a horizontal guide,
// as the horizontal ruler does.
class TFaceView::Corner : public QWidget {
public:
    explicit Corner(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(kRulerBreadth, kRulerBreadth);
        setAutoFillBackground(true);
        setToolTip(QStringLiteral("ドラッグしてガイドを引き出します"));
    }
    // Ruler whose callbacks the corner forwards to; while it is null, or a callback is unset,
    // presses on the corner do nothing.
    TRuler* ruler = nullptr;

protected:
    // Points are mapped from the corner into the ruler's own coordinates, so the ruler's handlers
    // see them as if pressed on the ruler; the corner lies left of the horizontal ruler, so x
    // comes out negative.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && ruler && ruler->OnPress)
            ruler->OnPress(ruler->mapFrom(this, event->position().toPoint()));
    }
    // A move event has no button that changed, so the held buttons() are tested here, while press
    // and release test button().
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if ((event->buttons() & Qt::LeftButton) && ruler && ruler->OnDrag)
            ruler->OnDrag(ruler->mapFrom(this, event->position().toPoint()));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && ruler && ruler->OnRelease)
            ruler->OnRelease(ruler->mapFrom(this, event->position().toPoint()));
    }
};

// Builds a bar of the three combo boxes above a 2×2 grid: the corner, the horizontal ruler, the
// vertical ruler and the scroll area holding the site. It then wires the site, the guide editor,
// the rulers and the combo boxes to this view.
TFaceView::TFaceView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FaceView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 6, 8, 6);
    bar->addWidget(new QLabel(QStringLiteral("シート"), this));
    cmbSheet = new QComboBox(this);
    cmbSheet->setObjectName(QStringLiteral("cmbSheet"));
    cmbSheet->setMinimumContentsLength(12);
    bar->addWidget(cmbSheet);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("ラベル"), this));
    cmbFace = new QComboBox(this);
    cmbFace->setObjectName(QStringLiteral("cmbFace"));
    cmbFace->setMinimumContentsLength(14);
    bar->addWidget(cmbFace);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("倍率"), this));
    cmbZoom = new QComboBox(this);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    // Each zoom item carries its percentage as item data; SetZoom looks it up with findData and
    // the zoom handler reads it back.
    for (int zoom : kZooms)
        cmbZoom->addItem(zoom == 0 ? QStringLiteral("ページ全体") : QStringLiteral("%1%").arg(zoom), zoom);
    bar->addWidget(cmbZoom);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    rulerH_ = new TRuler(this, TRuler::rkHorizontal);
    rulerV_ = new TRuler(this, TRuler::rkVertical);
    rulerH_->setFixedHeight(kRulerBreadth);
    rulerV_->setFixedWidth(kRulerBreadth);
    auto* corner = new Corner(this);
    corner->ruler = rulerH_;
    corner_ = corner;
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("SiteScroll"));
    scroll_->setAlignment(Qt::AlignCenter);
    // The site keeps the size it gets from the zoom instead of being stretched, so larger pages
    // scroll and smaller ones sit centred.
    scroll_->setWidgetResizable(false);
    scroll_->setBackgroundRole(QPalette::Dark);
    site_ = new TDrawSiteEx;
    site_->Color = Qt::white;
    scroll_->setWidget(site_);
    grid->addWidget(corner_, 0, 0);
    grid->addWidget(rulerH_, 0, 1);
    grid->addWidget(rulerV_, 1, 0);
    grid->addWidget(scroll_, 1, 1);
    layout->addLayout(grid, 1);

    // The guide editor works on this site and is its drag handler; both it and the catcher are
    // unlinked again in the destructor.
    guides_ = std::make_unique<TGuideEditor>(*site_);
    catcher_ = std::make_unique<TDSNotifyCatcher>();
    catcher_->SetDrawSite(site_);
    site_->SetDragHandler(guides_.get());
    site_->OnPaint = [this](TRenderContext& context) { paintBackground(context); };
    site_->OnPaintAfter = [this](TRenderContext& context) { paintAfter(context); };
    // A change of the site's modified state is passed on as Edited, and a change of its scale
    // re-syncs the rulers.
    site_->OnModifyChanged = [this] { Q_EMIT Edited(); };
    site_->OnScalerChanged = [this] { followSite(); };
    site_->setContextMenuPolicy(Qt::CustomContextMenu);
    site_->installEventFilter(this);
    connect(site_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (PopupMenu)
            PopupMenu->popup(site_->mapToGlobal(at));
    });
    // Guides live in the document itself (loadFace points the editor at document_->Guide()), so a
    // guide change marks the document modified at once instead of waiting for StoreFace.
    guides_->OnChanged = [this] {
        if (document_)
            document_->SetModified(true);
        site_->update();
        Q_EMIT Edited();
    };
    // The hint appears 12 px below and right of the logical point, converted to device and then
    // global coordinates; an empty hint hides the tooltip.
    guides_->OnHint = [this](const QString& hint, QPoint logical) {
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(site_->mapToGlobal(site_->LogToDev(logical)) + QPoint(12, 12), hint, site_);
    };
    for (TRuler* ruler : {rulerH_, rulerV_}) {
        const bool horizontal = ruler == rulerH_;
        // A press starts a guide only with a document loaded and when BeginFromRuler accepts it;
        // the horizontal ruler passes true. rulerGuide_ records this, so drags and releases
        // without a started guide are ignored. Both rulers share that one flag.
        ruler->OnPress = [this, horizontal](QPoint) { rulerGuide_ = document_ && guides_->BeginFromRuler(horizontal); };
        // The callback only gets a point, so Shift is read from the application's current
        // modifiers. The point is mapped into the site, then from device to logical units, before
        // it reaches the guide editor.
        ruler->OnDrag = [this, ruler](QPoint p) {
            if (rulerGuide_)
                guides_->Move(site_->DevToLog(site_->mapFrom(ruler, p)),
                              QApplication::keyboardModifiers() & Qt::ShiftModifier ? ssShift : 0);
        };
        ruler->OnRelease = [this, ruler](QPoint p) {
            if (!rulerGuide_)
                return;
            // The flag is dropped before the release is passed on, which ends the ruler drag.
            rulerGuide_ = false;
            guides_->Release(site_->DevToLog(site_->mapFrom(ruler, p)),
                             QApplication::keyboardModifiers() & Qt::ShiftModifier ? ssShift : 0);
        };
    }
    // Scrolling moves the site relative to the rulers, so their offsets are recomputed on every
    // scroll bar change.
    connect(scroll_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { followSite(); });
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { followSite(); });

    // Skipped while the boxes are refilled, with no document, for no selection (-1 after clear),
    // or when the sheet is already current. Otherwise the current face's edits are stored before
    // the switch, because loadFace discards the site's objects. A failure is reported, but the
    // face list and site are still rebuilt.
    connect(cmbSheet, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_ || !document_ || index < 0 || index == document_->CurrentSheet())
            return;
        try {
            StoreFace();
            document_->SelectSheet(index);
        } catch (const Exception& e) {
            ReportUnexpectedError(e.message());
        }
        fillFaces();
        loadFace();
        Q_EMIT FaceChanged();
    });
    // After storing, the combo index becomes the document's current label number; loadFace clamps
    // it to the paper's face count.
    connect(cmbFace, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_ || !document_ || index < 0)
            return;
        try {
            StoreFace();
        } catch (const Exception& e) {
            ReportUnexpectedError(e.message());
        }
        document_->CurrentLabelNo = index;
        loadFace();
        Q_EMIT FaceChanged();
    });
    // SetZoom writes the index back only when it differs, so the signal raised from there ends
    // after one more SetZoom call.
    connect(cmbZoom, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            SetZoom(cmbZoom->itemData(index).toInt());
    });
}

// site_ is a child widget deleted by the QWidget base, after the members guides_ and catcher_ are
// gone, so its links to them are cut here first.
TFaceView::~TFaceView()
{
    site_->SetDragHandler(nullptr);
    catcher_->SetDrawSite(nullptr);
}

// The document is not owned; null is accepted, and Reload then leaves the boxes and the site
// empty.
void TFaceView::SetDocument(TLabelData* document)
{
    document_ = document;
    Reload();
}

// Lists one entry per face of the document's paper, with a 1-based number and the purpose in
// parentheses when there is one. The selection is clamped into range, so CurrentLabelNo 5 on a
// paper of 3 faces selects index 2.
void TFaceView::fillFaces()
{
    filling_ = true;
    cmbFace->clear();
    if (document_) {
        if (const TPaperInfo* paper = document_->PaperInfo()) {
            for (int i = 0; i < paper->GetFaceCount(); ++i) {
                QString purpose = paper->GetFacePurpose(i);
                cmbFace->addItem(purpose.isEmpty() ? QStringLiteral("ラベル %1").arg(i + 1)
                                                   : QStringLiteral("ラベル %1 (%2)").arg(i + 1).arg(purpose));
            }
            if (paper->GetFaceCount() > 0)
                cmbFace->setCurrentIndex(std::clamp(document_->CurrentLabelNo, 0, paper->GetFaceCount() - 1));
        }
    }
    filling_ = false;
}

// A failure to read the sheet names is reported, and the face list and site are still rebuilt. The
// flag is cleared before fillFaces, which sets and clears it on its own.
void TFaceView::Reload()
{
    filling_ = true;
    cmbSheet->clear();
    if (document_) {
        try {
            cmbSheet->addItems(document_->GetSheetNames());
            cmbSheet->setCurrentIndex(document_->CurrentSheet());
        } catch (const Exception& e) {
            ReportUnexpectedError(e.message());
        }
    }
    filling_ = false;
    fillFaces();
    loadFace();
}

void TFaceView::loadFace()
{
    // A face loaded anew starts a history of its own.
    TActionList::Instance().Clear();
    // Repeating the last action is turned off along with the cleared history.
    TActionList::Instance().SetRepeatLast(false);
    message_.clear();
    // The guide editor follows the document's guides, or none without a document.
    guides_->Guide = document_ ? &document_->Guide() : nullptr;
    site_->ClearObjects();
    // The site starts empty and of size 0, so a missing paper or a failed load leaves it empty. A
    // width of 0 also keeps StoreFace from writing.
    site_->SetLogSize(0, 0);
    if (document_) {
        try {
            const std::unique_ptr<TPaperInfo> paper = document_->EffectivePaper();
            if (!paper || paper->GetFaceCount() == 0) {
                message_ = Messages::NoPaper();
            } else {
                // CurrentLabelNo itself is left unchanged; only face_ is clamped, so -1 shows face
                // 0 and 7 on a paper of 4 faces shows face 3.
                face_ = std::clamp(document_->CurrentLabelNo, 0, paper->GetFaceCount() - 1);
                FaceSite::LoadFace(*site_, *document_, face_);
            }
        } catch (const Exception& e) {
            // The error text is shown in place of the face, and any objects loaded before the
            // failure are removed.
            message_ = e.message();
            site_->ClearObjects();
        }
    }
    // A freshly loaded face counts as unmodified, and the site is visible only when there is no
    // message.
    site_->SetModified(false);
    site_->setVisible(message_.isEmpty());
    site_->setToolTip(message_);
    // The fitting zoom depends on the page size just set, so the zoom is applied again.
    applyZoom();
    site_->update();
}

// Nothing is written without a document, without edits, while a message stands (no face loaded) or
// for a page of zero width. The modified flag is cleared afterwards, so a second call writes
// nothing.
void TFaceView::StoreFace()
{
    if (!document_ || !site_->Modified() || !message_.isEmpty() || site_->LogWidth() <= 0)
        return;
    FaceSite::StoreFace(*site_, *document_, face_);
    site_->SetModified(false);
}

bool TFaceView::FaceModified() const
{
    return site_->Modified();
}

// Negative values become 0 (fit to page). A percentage not in the list is still applied, but the
// combo box keeps showing its previous item.
void TFaceView::SetZoom(int percent)
{
    zoom_ = std::max(0, percent);
    const int index = cmbZoom->findData(zoom_);
    if (index >= 0 && index != cmbZoom->currentIndex())
        cmbZoom->setCurrentIndex(index);
    applyZoom();
}

// For fitting, the viewport less kFitMargin in each direction is handed to FitScale at the device
// DPI, and the result is clamped to 10–400 %. The site and both rulers always get the same scale.
void TFaceView::applyZoom()
{
    int scale = zoom_;
    if (scale == 0) {
        const QSize area = scroll_->viewport()->size() - QSize(kFitMargin, kFitMargin);
        scale = std::clamp(site_->FitScale(site_->DeviceDpi(), area, true, true), 10, 400);
    }
    site_->Scaler().SetScale(scale);
    rulerH_->SetScale(scale);
    rulerV_->SetScale(scale);
    followSite();
}

// The site's top-left in view coordinates minus the ruler's position gives where the page starts
// along the ruler: a site at x = 130 and a ruler at x = 20 give an offset of 110.
void TFaceView::followSite()
{
    for (TRuler* ruler : {rulerH_, rulerV_}) {
        ruler->SetDeviceDpi(site_->DeviceDpi());
        const QPoint origin = site_->mapTo(this, QPoint(0, 0)) - ruler->pos();
        const bool horizontal = ruler == rulerH_;
        ruler->SetRulerOffset(horizontal ? origin.x() : origin.y());
        // The page's length in whole millimetres (label units are tenths).
        const int32_t units = horizontal ? site_->LogWidth() : site_->LogHeight();
        // Rounded up, so 1205 tenths give (1205 + 9) / 10 = 121 mm and 1200 give 120. The 64-bit
        // sum cannot overflow near the int32 limit.
        ruler->SetRulerLength(int((int64_t(units) + 9) / 10));
    }
}

// The fitting zoom depends on the viewport, so a resize recomputes it; at a fixed zoom only the
// ruler offsets move, since the centred site shifts.
void TFaceView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (zoom_ == 0)
        applyZoom();
    else
        followSite();
}

// Skipped when face_ is beyond the effective paper's faces. The page rectangle minus the face's
// path gives the region outside the face, which is filled without an outline.
void TFaceView::paintBackground(TRenderContext& context)
{
    if (!document_)
        return;
    const std::unique_ptr<TPaperInfo> paper = document_->EffectivePaper();
    if (!paper || face_ >= paper->GetFaceCount())
        return;
    // What lies outside the face's shape is not printed: shown grey.
    TFaceInfo info;
    FillFaceInfo(*paper, face_, info);
    QPainterPath outside;
    outside.addRect(QRectF(0, 0, site_->LogWidth(), site_->LogHeight()));
    outside = outside.subtracted(info.FacePath(true, true));
    context.painter->setPen(Qt::NoPen);
    context.painter->setBrush(QColor(0xE4, 0xE4, 0xE4));
    context.painter->drawPath(outside);
}

// Drawn over the objects: the grid, then the guides, then the face's outline with no fill. Each
// pen is cosmetic with width 0, so lines stay one device pixel wide at any zoom.
void TFaceView::paintAfter(TRenderContext& context)
{
    if (!document_)
        return;
    QPainter* p = context.painter;
    const TRect page(0, 0, site_->LogWidth(), site_->LogHeight());
    TGrid& grid = document_->Grid();
    // Grid pen: when LineShape is set, light grey and dotted; otherwise solid blue.
    QPen gridPen(grid.LineShape ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::blue), 0,
                 grid.LineShape ? Qt::DotLine : Qt::SolidLine);
    gridPen.setCosmetic(true);
    p->setPen(gridPen);
    grid.Draw(context, page);
    QPen guidePen(Qt::blue, 0, Qt::DotLine);
    guidePen.setCosmetic(true);
    p->setPen(guidePen);
    document_->Guide().Draw(context, page);
    if (const std::unique_ptr<TPaperInfo> paper = document_->EffectivePaper();
        paper && face_ < paper->GetFaceCount()) {
        TFaceInfo info;
        FillFaceInfo(*paper, face_, info);
        QPen outline(QColor(0x80, 0x80, 0x80), 0, Qt::DotLine);
        outline.setCosmetic(true);
        p->setPen(outline);
        p->setBrush(Qt::NoBrush);
        p->drawPath(info.FacePath(true, true));
    }
}

bool TFaceView::eventFilter(QObject* watched, QEvent* event)
{
    // Arrow keys are taken only while the site has no capture. They are consumed (true is
    // returned), so the site never sees them; all other keys pass on.
    if (watched == site_ && event->type() == QEvent::KeyPress && !site_->Captured()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Arrow keys nudge the selection: 1 mm, or 0.1 mm with Shift.
        const int step = key->modifiers() & Qt::ShiftModifier ? 1 : 10;
        switch (key->key()) {
        case Qt::Key_Left:
            nudge(-step, 0);
            return true;
        case Qt::Key_Right:
            nudge(step, 0);
            return true;
        case Qt::Key_Up:
            nudge(0, -step);
            return true;
        case Qt::Key_Down:
            nudge(0, step);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Only selected objects that are movable and support IDOEncloseBounds are moved. With none, no
// history entry is made.
void TFaceView::nudge(int dx, int dy)
{
    std::vector<TDrawObject*> moved;
    for (TDrawObject* object : site_->CollectObjects(true)) {
        if (object->Movable() && Supports<IDOEncloseBounds>(object))
            moved.push_back(object);
    }
    if (moved.empty())
        return;
    TActionList& history = TActionList::Instance();
    // All moved objects form one undo group, so a single undo restores every one of them.
    TActionGroupScope group(history, QStringLiteral("移動"));
    for (TDrawObject* object : moved) {
        // The change action is created before the offset, so it holds each object's state from
        // before the move.
        auto step = std::make_unique<TDOChangeAction>(*object);
        step->Caption = QStringLiteral("移動");
        Supports<IDOEncloseBounds>(object)->Offset(dx, dy);
        // After the offset the object is pulled back inside the page when needed, so a nudge past
        // an edge can move it less than the step.
        DOPlacement::KeepInside({object}, site_->GetLogRect());
        TDOChangeAction::Commit(std::move(step), history);
    }
}
