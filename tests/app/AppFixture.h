#pragma once

// A running program in a test: the data module over the build tree's shipped
// data with private user folders, the main window, and scripted answers to
// its messages and file dialogs.

#include "app/UDataMain.h"
#include "app/windows/FMain.h"
#include "objects/UDrawObject.h"

#include <QList>
#include <QPainter>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// A black box: an object that leaves a mark on the face.
class TAppTestBox : public TLORectBase {
    VELMORA_PERSISTENT(TAppTestBox)
public:
    void SetBoundsSize(int w, int h) override { SetObjectRect(TRect::FromSize(ObjectRect().Left, ObjectRect().Top, w, h)); }
    bool HitTest(QPoint p) const override { return ObjectRect().ToQRect().contains(p); }
    void DrawOutline(TRenderContext& c) override { c.painter->drawRect(ObjectRect().ToQRect()); }
    void Paint(TRenderContext& c) override
    {
        c.painter->setPen(Qt::NoPen);
        c.painter->setBrush(Qt::black);
        c.painter->drawRect(ObjectRect().ToQRect());
    }
};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program's data module (and, with `window`, the main window).
    void start(bool window = true);

    QString path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }

    // The next answers, in order; without one a message gets its cancel
    // button and a file dialog is cancelled.
    QList<int> answers_;
    QList<TFileRequest> fileAnswers_;
    // What was asked.
    QStringList messages_;
    QList<TFileRequest> fileRequests_;

    QTemporaryDir dir_;
    std::unique_ptr<TdataMain> data_;
    std::unique_ptr<TfrmMain> main_;
};
