/*
 * Builds the CSV export dialog and keeps it consistent. Every change to a field, an option, the
 * file name or the previewed album runs updateState. updateState copies the choices into the
 * run-long Remembered record, rebuilds the preview of one album through AlbumCSV::AlbumLines, and
 * enables the controls. Options reads the field list from top to bottom, so the row order becomes
 * the export order and each item's stored field number keys its check mark. RunExport passes those
 * options, the file name and the previewed album index to AlbumCSV::ExportAlbums inside the
 * progress window.
 */
#include "album/windows/FCSVExport.h"

#include "album/UAlbumInfo.h"
#include "album/windows/FCSVProgress.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// What the user chose last, for the rest of the run.
struct Remembered {
    // Indexed by field number, not by list row, so the marks survive a reordering; the order
    // itself is not kept here.
    std::array<bool, AlbumCSV::FieldCount> enabled{true, true, true, true, true};
    bool header = false;
    bool albumLine = true;
    bool allAlbums = false;
    QString fileName;
};

Remembered& remembered()
{
    // A function-local static, so it is made on first use and lasts until the program ends; each
    // dialog reads it when built and updateState rewrites it.
    static Remembered state;
    return state;
}

const QString kFilter = QStringLiteral("CSVファイル(*.csv)|*.csv|すべてのファイル(*.*)|*.*");

}  // namespace

TfrmCSVExport::TfrmCSVExport(const TAlbums& albums, int albumIndex, QWidget* parent)
    : QDialog(parent), albums_(albums)
{
    setObjectName(QStringLiteral("frmCSVExport"));
    setWindowTitle(QStringLiteral("CSVファイルへのエクスポート"));
    const Remembered& state = remembered();

    auto* layout = new QVBoxLayout(this);
    auto* description = new QLabel(QStringLiteral("アルバム情報をCSVファイルへ出力します"), this);
    layout->addWidget(description);

    auto* top = new QHBoxLayout;
    lstFields = new QListWidget(this);
    lstFields->setObjectName(QStringLiteral("lstFields"));
    for (int f = 0; f < AlbumCSV::FieldCount; ++f) {
        auto* item = new QListWidgetItem(AlbumCSV::FieldLabel(f), lstFields);
        // The field number rides on the item, so Options can still find it after moveField has
        // reordered the rows.
        item->setData(Qt::UserRole, f);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(state.enabled[size_t(f)] ? Qt::Checked : Qt::Unchecked);
    }
    lstFields->setCurrentRow(0);
    lstFields->setMaximumWidth(180);
    top->addWidget(lstFields);
    auto* moves = new QVBoxLayout;
    btnUp = new QPushButton(QStringLiteral("▲"), this);
    btnDown = new QPushButton(QStringLiteral("▼"), this);
    btnUp->setObjectName(QStringLiteral("btnUp"));
    btnDown->setObjectName(QStringLiteral("btnDown"));
    moves->addWidget(btnUp);
    moves->addWidget(btnDown);
    moves->addStretch();
    top->addLayout(moves);

    auto* options = new QVBoxLayout;
    cbHeader = new QCheckBox(QStringLiteral("1レコード目に項目名を付ける(&I)"), this);
    cbAlbumTitle = new QCheckBox(QStringLiteral("アルバムタイトルを出力する(&T)"), this);
    cbAllAlbums = new QCheckBox(QStringLiteral("すべてのアルバムを出力する(&A)"), this);
    cbHeader->setObjectName(QStringLiteral("cbHeader"));
    cbAlbumTitle->setObjectName(QStringLiteral("cbAlbumTitle"));
    cbAllAlbums->setObjectName(QStringLiteral("cbAllAlbums"));
    cbHeader->setChecked(state.header);
    cbAlbumTitle->setChecked(state.albumLine);
    cbAllAlbums->setChecked(state.allAlbums);
    options->addWidget(cbHeader);
    options->addWidget(cbAlbumTitle);
    options->addWidget(cbAllAlbums);
    options->addStretch();
    auto* file = new QHBoxLayout;
    edFileName = new QLineEdit(state.fileName, this);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    edFileName->setReadOnly(true);
    btnBrowse = new QPushButton(QStringLiteral("参照(&R)..."), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    file->addWidget(edFileName, 1);
    file->addWidget(btnBrowse);
    options->addLayout(file);
    top->addLayout(options, 1);
    layout->addLayout(top);

    memPreview = new QPlainTextEdit(this);
    memPreview->setObjectName(QStringLiteral("memPreview"));
    memPreview->setReadOnly(true);
    memPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
    memPreview->setMinimumHeight(140);
    layout->addWidget(memPreview, 1);
    auto* albumRow = new QHBoxLayout;
    sbAlbum = new QScrollBar(Qt::Horizontal, this);
    sbAlbum->setObjectName(QStringLiteral("sbAlbum"));
    // With no albums the range is 0..0 and the value is 0; updateState then shows "0/0" and leaves
    // the preview empty.
    sbAlbum->setRange(0, std::max(0, albums.Count() - 1));
    sbAlbum->setPageStep(1);
    // An index past the end is pulled back: with 3 albums and albumIndex 7, the preview starts at
    // the third album (value 2).
    sbAlbum->setValue(std::clamp(albumIndex, 0, std::max(0, albums.Count() - 1)));
    lblAlbum = new QLabel(this);
    lblAlbum->setObjectName(QStringLiteral("lblAlbum"));
    lblAlbum->setMinimumWidth(60);
    lblAlbum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    albumRow->addWidget(sbAlbum, 1);
    albumRow->addWidget(lblAlbum);
    layout->addLayout(albumRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnOK = buttons->button(QDialogButtonBox::Ok);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    layout->addWidget(buttons);

    connect(btnUp, &QPushButton::clicked, this, [this] { moveField(-1); });
    connect(btnDown, &QPushButton::clicked, this, [this] { moveField(1); });
    connect(lstFields, &QListWidget::itemChanged, this, [this] { updateState(); });
    connect(lstFields, &QListWidget::currentRowChanged, this, [this] { updateState(); });
    for (QCheckBox* box : {cbHeader, cbAlbumTitle, cbAllAlbums})
        connect(box, &QCheckBox::toggled, this, [this] { updateState(); });
    connect(sbAlbum, &QScrollBar::valueChanged, this, [this] { updateState(); });
    connect(btnBrowse, &QPushButton::clicked, this, [this] { Browse(); });
    connect(edFileName, &QLineEdit::textChanged, this, [this] { updateState(); });
    // The dialog closes only when the export succeeded; after a failure it stays open so the
    // choices can be changed and tried again.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (RunExport())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(560, 420);
    // Runs once here so that the preview, the label and the buttons match the restored choices
    // before the window shows.
    updateState();
}

AlbumCSV::TExportOptions TfrmCSVExport::Options() const
{
    AlbumCSV::TExportOptions options;
    for (int row = 0; row < lstFields->count(); ++row) {
        const QListWidgetItem* item = lstFields->item(row);
        const int field = item->data(Qt::UserRole).toInt();
        // order maps export position to field number, while enabled is keyed by field number: a
        // list with field 1 in row 0 gives order[0] = 1.
        options.order[size_t(row)] = field;
        options.enabled[size_t(field)] = item->checkState() == Qt::Checked;
    }
    options.header = cbHeader->isChecked();
    options.albumLine = cbAlbumTitle->isChecked();
    options.allAlbums = cbAllAlbums->isChecked();
    return options;
}

QString TfrmCSVExport::FileName() const
{
    return edFileName->text();
}

int TfrmCSVExport::PreviewIndex() const
{
    return sbAlbum->value();
}

void TfrmCSVExport::moveField(int delta)
{
    const int row = lstFields->currentRow();
    const int target = row + delta;
    // With no current row, or a move past either end, nothing happens; updateState also disables
    // the buttons in these cases.
    if (row < 0 || target < 0 || target >= lstFields->count())
        return;
    // The item moves whole: its check mark goes with it.
    QListWidgetItem* item = lstFields->takeItem(row);
    lstFields->insertItem(target, item);
    // The moved item stays selected, so repeated clicks keep moving the same field.
    lstFields->setCurrentRow(target);
    updateState();
}

void TfrmCSVExport::Browse()
{
    TFileRequest request;
    request.kind = TFileRequest::Save;
    request.title = QStringLiteral("CSV出力先ファイルの選択");
    request.filter = kFilter;
    request.defaultSuffix = QStringLiteral("csv");
    request.fileName = edFileName->text();
    // The dialog opens in the folder of the current file; with no file yet the directory is left
    // unset.
    if (!request.fileName.isEmpty())
        request.directory = QFileInfo(request.fileName).absolutePath();
    // Either answer writes the chosen name back into request.fileName; a cancel or an empty name
    // leaves the field as it was.
    const bool chosen = OnFileRequest ? OnFileRequest(request) : ExecuteFileDialog(this, request);
    if (!chosen || request.fileName.isEmpty())
        return;
    edFileName->setText(request.fileName);
}

void TfrmCSVExport::updateState()
{
    const AlbumCSV::TExportOptions options = Options();
    Remembered& state = remembered();
    state.enabled = options.enabled;
    state.header = options.header;
    state.albumLine = options.albumLine;
    state.allAlbums = options.allAlbums;
    // The choices are saved on every change, so even a dialog cancelled later leaves them for the
    // next one.
    state.fileName = edFileName->text();

    const int row = lstFields->currentRow();
    btnUp->setEnabled(row > 0);
    btnDown->setEnabled(row >= 0 && row < lstFields->count() - 1);
    // Scrolling is of no use with one album or when all albums are exported; the preview still
    // shows the album at the bar's position.
    sbAlbum->setEnabled(!options.allAlbums && albums_.Count() > 1);
    const int shown = albums_.Count() > 0 ? sbAlbum->value() + 1 : 0;
    lblAlbum->setText(QStringLiteral("%1/%2").arg(shown).arg(albums_.Count()));
    memPreview->setPlainText(albums_.Count() > 0
                                 ? AlbumCSV::AlbumLines(albums_.Items(sbAlbum->value()), options).join(QLatin1Char('\n'))
                                 : QString());
    // OK needs a file name, at least one checked field and at least one album.
    btnOK->setEnabled(!edFileName->text().isEmpty() && options.AnyEnabled() && albums_.Count() > 0);
}

bool TfrmCSVExport::RunExport()
{
    const AlbumCSV::TExportOptions options = Options();
    const QString fileName = FileName();
    const int index = PreviewIndex();
    // The lambda captures by reference, which holds because Execute runs the work and returns
    // before these locals go away.
    TfrmCSVProgress progress(TfrmCSVProgress::Export, [&](const AlbumCSV::TProgress& tell) {
        AlbumCSV::ExportAlbums(albums_, index, options, fileName, tell);
    }, this);
    return progress.Execute();
}
