/*
 * Turns a request's "caption|pattern|..." filter string into Qt name filters and runs a
 * QFileDialog over a TFileRequest, writing the chosen file and filter index back into it. The
 * filter list built here also maps a selected filter back to its index, both while the dialog is
 * open (to change the default suffix) and after it closes.
 */
#include "core/windows/FileDialog.h"

#include <QFileDialog>

#include <algorithm>

QStringList DialogFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are read in pairs; a trailing caption without a pattern is dropped, so "A|*.a|B" gives
    // one filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString caption = parts[i];
        QStringList list = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // "*.*" means every file; here it would leave out names without a dot.
        for (QString& pattern : list) {
            if (pattern.trimmed() == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        // Qt separates the patterns of one filter with spaces: "*.bmp;*.dib" becomes "*.bmp
        // *.dib".
        const QString patterns = list.join(QLatin1Char(' '));
        // The platform dialog takes its patterns from the parentheses of the
        // caption; captions that show none get them added.
        if (!caption.contains(QLatin1Char('(')))
            caption += QStringLiteral(" (%1)").arg(patterns);
        else
            caption = caption.left(caption.lastIndexOf(QLatin1Char('('))).trimmed() +
                      QStringLiteral(" (%1)").arg(patterns);
        // A caption such as "Pictures (old)" with the pattern "*.png" becomes "Pictures (*.png)":
        // everything from its last "(" on is replaced.
        filters.append(caption);
    }
    return filters;
}

bool ExecuteFileDialog(QWidget* parent, TFileRequest& request)
{
    QFileDialog dialog(parent, request.title, request.directory);
    const QStringList filters = DialogFilters(request.filter);
    dialog.setNameFilters(filters);
    // An index outside the list leaves Qt's own choice of filter.
    if (request.filterIndex >= 0 && request.filterIndex < filters.size())
        dialog.selectNameFilter(filters[request.filterIndex]);
    if (request.kind == TFileRequest::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (request.suffixForFilter) {
        // The lambda captures filters, request and dialog by reference; all of them outlive exec,
        // the only time the signal can fire.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& selected) {
            const int index = int(filters.indexOf(selected));
            if (index >= 0)
                dialog.setDefaultSuffix(request.suffixForFilter(index));
        });
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    request.fileName = dialog.selectedFiles().first();
    // A selected filter that is not in the list (index -1) is stored as 0.
    request.filterIndex = std::max(0, int(filters.indexOf(dialog.selectedNameFilter())));
    return true;
}
