/*
 * Builds the about window and its splash variant from the program's name and version and a licence
 * text that lists the libraries. The constructor adds the name, subtitle and version labels for
 * both variants. The splash then returns early with a fixed size and a closing timer, while the
 * full window adds the read-only licence text and an OK button. mousePressEvent lets a click close
 * the splash as well.
 */
#include "app/windows/FAbout.h"

#include "core/UAppFrame.h"
#include "core/Version.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <jpeglib.h>
#include <png.h>
#include <taglib/taglib.h>
#include <zlib.h>

QString TfrmAbout::VersionText()
{
    // The first number is the build's version string; the part in brackets comes from the LongVer
    // macro.
    return QStringLiteral("バージョン %1 (%2)")
        .arg(QLatin1String(VELMORA_VERSION), ExpandMacros(QStringLiteral("$(LongVer:inessential)")));
}

QString TfrmAbout::LicenceText()
{
    const QString app = ExpandMacros(QStringLiteral("$(AppName)"));
    QStringList lines;
    // The Qt, zlib and libpng versions are asked of the libraries at run time, while the libjpeg
    // API and TagLib numbers are the ones their headers had at build time.
    lines << QStringLiteral("%1 %2").arg(app, QLatin1String(VELMORA_VERSION))
          << QStringLiteral("Copyright © 2026 Velmora Project. All rights reserved.")
          << QStringLiteral("本プログラムの複製・再配布は Velmora Project の許諾を得た場合に限ります。")
          << QString()
          << QStringLiteral("本プログラムは次のライブラリを使用しています。") << QString()
          << QStringLiteral("Qt %1 — GNU Lesser General Public License v3 (The Qt Company Ltd.)").arg(QLatin1String(qVersion()))
          << QStringLiteral("zlib %1 — zlib License (Jean-loup Gailly, Mark Adler)").arg(QLatin1String(zlibVersion()))
          << QStringLiteral("libjpeg-turbo (API %1) — IJG License, Modified BSD License (the libjpeg-turbo Project, the Independent JPEG Group)")
                 .arg(JPEG_LIB_VERSION)
          << QStringLiteral("libpng %1 — libpng License").arg(QLatin1String(png_get_libpng_ver(nullptr)))
          << QStringLiteral("FreeType — FreeType License (The FreeType Project)")
          << QStringLiteral("HarfBuzz — MIT License")
          << QStringLiteral("Fontconfig — MIT License")
          << QStringLiteral("QtKeychain — Modified BSD License")
          << QStringLiteral("TagLib %1.%2.%3 — GNU Lesser General Public License v2.1, Mozilla Public License 1.1")
                 .arg(TAGLIB_MAJOR_VERSION)
                 .arg(TAGLIB_MINOR_VERSION)
                 .arg(TAGLIB_PATCH_VERSION);
    // The empty entries become blank lines that separate the paragraphs.
    return lines.join(QLatin1Char('\n'));
}

TfrmAbout::TfrmAbout(QWidget* parent, bool splash) : QDialog(parent), splash_(splash)
{
    setObjectName(QStringLiteral("frmAbout"));
    const QString app = ExpandMacros(QStringLiteral("$(AppName)"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 20);

    auto* name = new QLabel(app, this);
    name->setObjectName(QStringLiteral("lblName"));
    QFont big = name->font();
    // The name is drawn in bold at 2.2 times the label's default point size.
    big.setPointSizeF(big.pointSizeF() * 2.2);
    big.setBold(true);
    name->setFont(big);
    layout->addWidget(name, 0, Qt::AlignHCenter);
    auto* subtitle = new QLabel(QStringLiteral("CD・DVD のラベルとケースのデザインと印刷"), this);
    layout->addWidget(subtitle, 0, Qt::AlignHCenter);
    auto* version = new QLabel(VersionText(), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    layout->addWidget(version, 0, Qt::AlignHCenter);

    if (splash_) {
        // These flags replace the dialog's window flags, so the splash shows without a frame or
        // title bar.
        setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
        auto* starting = new QLabel(QStringLiteral("起動しています…"), this);
        layout->addWidget(starting, 0, Qt::AlignHCenter);
        // The size is the layout's preferred size, but at least 420 by 200, and it is fixed so the
        // splash cannot be resized.
        setFixedSize(sizeHint().expandedTo(QSize(420, 200)));
        // After 1500 ms accept closes the splash; main connects its finished signal to re-enabling
        // the main window.
        QTimer::singleShot(1500, this, &QDialog::accept);
        // The splash returns here, so it never gets the licence text or an OK button.
        return;
    }
    auto* licence = new QPlainTextEdit(LicenceText(), this);
    licence->setObjectName(QStringLiteral("memLicence"));
    licence->setReadOnly(true);
    licence->setMinimumSize(520, 240);
    layout->addWidget(licence);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void TfrmAbout::mousePressEvent(QMouseEvent* event)
{
    // A click anywhere on the splash closes it the same way as the timer; the normal about window
    // keeps the usual mouse handling.
    if (splash_)
        accept();
    else
        QDialog::mousePressEvent(event);
}
