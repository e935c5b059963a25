/*
 * Loads a picture file into a TPictureEx. A ".pcd" file goes through the installed Photo CD
 * loader; LoadMetafilePicture always declines here, so every other file goes through the picture's
 * own loader. After loading, the picture is tagged with the file name, reduced if a side exceeds
 * the process-wide limit, and decoded once. The work is done on a separate picture that is
 * assigned to the caller's only after every step succeeds. Every failure surfaces as
 * ELoadPictureError with the one message.
 */
#include "graphics/LoadPicture.h"

#include "graphics/UPictureEx.h"
#include "graphics/UResample.h"

#include <QFileInfo>
#include <QPainter>

#include <atomic>
#include <climits>
#include <cmath>

namespace {

// INT_MAX stands for no limit; the atomic lets any thread read or set it without a data race.
std::atomic<int> gImageLimitSize{INT_MAX};

TPhotoCDLoader& PhotoCDLoader()
{
    // A function-local static, built on first use; it holds an empty function until
    // SetPhotoCDLoader installs one.
    static TPhotoCDLoader loader;
    return loader;
}

QString FailedMessage()
{
    return QStringLiteral("イメージの読み込みに失敗しました");
}

// Reduces a picture whose sides exceed the limit to a 24-bit bitmap whose
// larger side is the limit, keeping its proportions.
void Reduce(TPictureEx& picture, int limit)
{
    const int w = picture.Width();
    const int h = picture.Height();
    if (w <= limit && h <= limit)
        return;
    // The height first takes the limit. For example, 4000 × 2000 with limit 1000 gives a width of
    // 2000, which is too wide, so the width becomes 1000 and the height round(2000 × 1000 / 4000)
    // = 500.
    int nw = static_cast<int>(std::lround(double(w) * limit / h));
    int nh = limit;
    if (nw > limit) {
        nw = limit;
        nh = static_cast<int>(std::lround(double(h) * limit / w));
    }
    // A very thin picture still keeps at least one pixel on each side.
    nw = std::max(nw, 1);
    nh = std::max(nh, 1);
    TGraphic& graphic = *picture.Graphic();
    if (auto* jpeg = dynamic_cast<TSafetyJPEGImage*>(&graphic)) {
        // Decode no larger than needed: the DCT scale that still exceeds the new size.
        const int n = std::max(nw, nh);
        const int m = std::max(w, h);
        // For example, sides 4000 and a target of 1000: 8000 and 4000 are not below 4000, but 2000
        // is, so the JPEG decodes at half size, 2000, which the resampler then brings to 1000.
        jpeg->SetScale(8 * n < m   ? TSafetyJPEGImage::jsEighth
                       : 4 * n < m ? TSafetyJPEGImage::jsQuarter
                       : 2 * n < m ? TSafetyJPEGImage::jsHalf
                                   : TSafetyJPEGImage::jsFullSize);
        jpeg->SetPerformance(TSafetyJPEGImage::jpBestQuality);
        jpeg->SetSmoothing(true);
    }
    QImage source = graphic.ToImage();
    // Transparent pictures are laid on white so their clear parts read as paper in the 24-bit
    // result; opaque ones are only converted to the 24-bit layout given to the resampler.
    if (source.hasAlphaChannel()) {
        QImage flat(source.size(), QImage::Format_BGR888);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, source);
        painter.end();
        source = flat;
    } else if (source.format() != QImage::Format_BGR888) {
        source = source.convertToFormat(QImage::Format_BGR888);
    }
    QImage reduced(nw, nh, QImage::Format_BGR888);
    UResample::ResampleBitmap(reduced, source, UResample::rmCubic);
    auto bitmap = std::make_unique<TSafetyBitmap>(reduced);
    // The ID is saved before the graphic is replaced and set again afterwards, so the reduced
    // picture still carries the file name whatever SetGraphic does with it.
    const QString id = picture.ImageID();
    picture.SetGraphic(std::move(bitmap));
    picture.SetImageID(id);
}

}  // namespace

int ImageLimitSize()
{
    return gImageLimitSize.load();
}

void SetImageLimitSize(int limit)
{
    // Zero or a negative value removes the limit.
    gImageLimitSize.store(limit > 0 ? limit : INT_MAX);
}

void SetPhotoCDLoader(TPhotoCDLoader loader)
{
    PhotoCDLoader() = std::move(loader);
}

bool LoadMetafilePicture(TPictureEx&, const QString&)
{
    return false;
}

bool LoadPictureFromFile(QObject* owner, TPictureEx& picture, const QString& fileName)
{
    try {
        TPictureEx loaded;
        bool result = true;
        // The suffix is compared without regard to case, so ".PCD" takes this path too.
        if (QFileInfo(fileName).suffix().compare(QLatin1String("pcd"), Qt::CaseInsensitive) == 0) {
            const TPhotoCDLoader& loader = PhotoCDLoader();
            if (!loader)
                throw ELoadPictureError(FailedMessage());
            // False only when the loader reports that the user cancelled.
            result = loader(owner, loaded, fileName);
        } else if (!LoadMetafilePicture(loaded, fileName)) {
            loaded.LoadFromFile(fileName);
        }
        if (result) {
            loaded.SetImageID(fileName);
            if (loaded.HasGraphic()) {
                Reduce(loaded, ImageLimitSize());
                // Decode now: a file whose header is sound but whose data is
                // damaged must fail here, not later when it is drawn.
                if (loaded.Graphic()->ToImage().isNull())
                    throw ELoadPictureError(FailedMessage());
            }
        } else {
            // On a cancel the caller receives an empty picture along with false.
            loaded = TPictureEx();
        }
        picture.Assign(loaded);
        return result;
    } catch (...) {
        // Every exception, including the ones thrown above, is replaced by a fresh
        // ELoadPictureError; the caller's picture is untouched because Assign has not run yet.
        throw ELoadPictureError(FailedMessage());
    }
}
