#include "app/windows/UFaceView.h"

#include "app/UDataMain.h"
#include "core/Messages.h"
#include "document/UFaceExport.h"
#include "document/ULabelData.h"
#include "objects/UDrawObject.h"
#include "paper/UPaperInfo.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

class TFaceView::Canvas : public QWidget {
public:
    explicit Canvas(QWidget* parent) : QWidget(parent)
    {
        setMinimumSize(120, 120);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        setPalette(p);
    }

    TLabelData* document = nullptr;
    std::vector<std::unique_ptr<TDrawObject>> objects;
    std::unique_ptr<TPaperInfo> paper;
    int face = 0;
    QString message;

    void Load()
    {
        objects.clear();
        paper.reset();
        cached_ = QImage();
        message.clear();
        if (!document)
            return;
        try {
            paper = document->EffectivePaper();
            if (!paper) {
                message = Messages::NoPaper();
                return;
            }
            face = std::clamp(document->CurrentLabelNo, 0, std::max(0, paper->GetFaceCount() - 1));
            document->LoadFaceObjects(face, objects);
        } catch (const Exception& e) {
            message = e.message();
            objects.clear();
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (!paper || paper->GetFaceCount() == 0) {
            painter.setPen(Qt::white);
            painter.drawText(rect(), Qt::AlignCenter, message);
            return;
        }
        const QSize units = FaceExport::FaceUnits(*paper, face);
        const QRect area = rect().adjusted(16, 16, -16, -16);
        if (units.isEmpty() || area.isEmpty())
            return;
        // The resolution at which the face just fits the window.
        const double dpi = std::min(area.width() * double(kLabelUnitsPerInch) / units.width(),
                                    area.height() * double(kLabelUnitsPerInch) / units.height());
        const int wholeDpi = std::max(1, int(dpi));
        if (cached_.isNull() || cachedDpi_ != wholeDpi) {
            std::vector<TDrawObject*> list;
            for (const auto& object : objects)
                list.push_back(object.get());
            try {
                cached_ = FaceExport::RenderObjects(list, *paper, face, wholeDpi, 100);
                // The outline shows the face's shape even while it is empty.
                FaceExport::DrawOutline(cached_, *paper, face, wholeDpi, 100);
            } catch (const Exception& e) {
                cached_ = QImage();
                painter.setPen(Qt::white);
                painter.drawText(rect(), Qt::AlignCenter, e.message());
                return;
            }
            cachedDpi_ = wholeDpi;
        }
        const QRect target(area.left() + (area.width() - cached_.width()) / 2,
                           area.top() + (area.height() - cached_.height()) / 2, cached_.width(), cached_.height());
        painter.drawImage(target.topLeft(), cached_);
    }

    void resizeEvent(QResizeEvent*) override { cached_ = QImage(); }

private:
    QImage cached_;
    int cachedDpi_ = 0;
};

TFaceView::TFaceView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FaceView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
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
    bar->addStretch(1);
    layout->addLayout(bar);
    canvas_ = new Canvas(this);
    layout->addWidget(canvas_, 1);

    connect(cmbSheet, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_ || !document_ || index < 0 || index == document_->CurrentSheet())
            return;
        try {
            document_->SelectSheet(index);
        } catch (const Exception& e) {
            ReportUnexpectedError(e.message());
        }
        fillFaces();
        canvas_->Load();
        Q_EMIT FaceChanged();
    });
    connect(cmbFace, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_ || !document_ || index < 0)
            return;
        document_->CurrentLabelNo = index;
        canvas_->Load();
        Q_EMIT FaceChanged();
    });
}

void TFaceView::SetDocument(TLabelData* document)
{
    document_ = document;
    canvas_->document = document;
    Reload();
}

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
    canvas_->Load();
}
