#pragma once

#include <QWidget>

class QComboBox;
class TLabelData;

// The read-only view of the current face until the layout editor takes its
// place: sheet and face choosers over the face, zoomed to fit.
class TFaceView : public QWidget {
    Q_OBJECT
public:
    explicit TFaceView(QWidget* parent = nullptr);
    void SetDocument(TLabelData* document);
    // Reads the sheets, faces and objects of the document again.
    void Reload();

    QComboBox* cmbSheet = nullptr;
    QComboBox* cmbFace = nullptr;

Q_SIGNALS:
    void FaceChanged();

private:
    class Canvas;
    void fillFaces();
    TLabelData* document_ = nullptr;
    Canvas* canvas_ = nullptr;
    bool filling_ = false;
};
