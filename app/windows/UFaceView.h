#pragma once

#include <QWidget>

#include <memory>

class QComboBox;
class QMenu;
class QScrollArea;
class TDrawSiteEx;
class TDSNotifyCatcher;
class TGuideEditor;
class TLabelData;
class TRuler;

// The current face of the document on a draw site, with rulers along two
// sides, the sheet's grid and guides over it, and choosers of the sheet, the
// face and the zoom. Edits stay on the site until StoreFace writes them
// into the document.
class TFaceView : public QWidget {
    Q_OBJECT
public:
    explicit TFaceView(QWidget* parent = nullptr);
    ~TFaceView() override;

    void SetDocument(TLabelData* document);
    // Reads the sheets, faces and objects of the document again (unstored
    // edits are dropped: store them first).
    void Reload();
    // Writes the face's objects into the document when they changed.
    void StoreFace();
    // Edits on the site not yet written into the document.
    bool FaceModified() const;

    TDrawSiteEx* DrawSite() const { return site_; }
    QScrollArea* ScrollArea() const { return scroll_; }
    TRuler* RulerH() const { return rulerH_; }
    TRuler* RulerV() const { return rulerV_; }
    TGuideEditor& GuideEditor() const { return *guides_; }
    TDSNotifyCatcher& NotifyCatcher() const { return *catcher_; }
    // The face shown.
    int Face() const { return face_; }
    // Zoom in percent; 0 fits the page into the window.
    void SetZoom(int percent);
    int Zoom() const { return zoom_; }
    // The menu a right click on the site opens.
    QMenu* PopupMenu = nullptr;

    QComboBox* cmbSheet = nullptr;
    QComboBox* cmbFace = nullptr;
    QComboBox* cmbZoom = nullptr;

Q_SIGNALS:
    void FaceChanged();
    // The site's objects or the sheet's guides changed.
    void Edited();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Corner;
    void fillFaces();
    void loadFace();
    void applyZoom();
    void followSite();
    void paintBackground(struct TRenderContext& context);
    void paintAfter(struct TRenderContext& context);
    void nudge(int dx, int dy);

    TLabelData* document_ = nullptr;
    TDrawSiteEx* site_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    TRuler* rulerH_ = nullptr;
    TRuler* rulerV_ = nullptr;
    QWidget* corner_ = nullptr;
    std::unique_ptr<TGuideEditor> guides_;
    std::unique_ptr<TDSNotifyCatcher> catcher_;
    int face_ = 0;
    int zoom_ = 0;
    bool filling_ = false;
    bool rulerGuide_ = false;
    QString message_;
};
