/*
 * Runs the CSV import dialog. Once the window shows, it asks for a file, loads its lines and lets
 * the user map the columns of any chosen line onto the album fields. columns_ holds, for each
 * field, a column index or -1, and a column may serve only one field. Associate and Dissociate
 * change this mapping and then redraw both lists. RunImport passes copies of the lines and the
 * mapping to AlbumCSV::ImportLines inside the progress window and records how many albums were
 * appended.
 */
#include "album/windows/FCSVImport.h"

#include "album/UAlbumInfo.h"
#include "album/UCSVData.h"
#include "album/windows/FCSVProgress.h"
#include "core/UAppFrame.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString columnLabel(int column)
{
    // Columns are shown counting from 1, so column index 0 gets the number 1.
    return QStringLiteral("項目%1").arg(column + 1);
}

}  // namespace

TfrmCSVImport::TfrmCSVImport(TAlbums& albums, QWidget* parent) : QDialog(parent), albums_(albums)
{
    setObjectName(QStringLiteral("frmCSVImport"));
    setWindowTitle(QStringLiteral("CSVファイルからのインポート"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("アルバム情報をCSVファイルから取り込みます"), this));

    auto* grid = new QGridLayout;
    lstColumns = new QListWidget(this);
    lstColumns->setObjectName(QStringLiteral("lstColumns"));
    lstFields = new QListWidget(this);
    lstFields->setObjectName(QStringLiteral("lstFields"));
    auto* arrows = new QVBoxLayout;
    btnAssociate = new QPushButton(QStringLiteral("→"), this);
    btnDissociate = new QPushButton(QStringLiteral("←"), this);
    btnAssociate->setObjectName(QStringLiteral("btnAssociate"));
    btnDissociate->setObjectName(QStringLiteral("btnDissociate"));
    arrows->addStretch();
    arrows->addWidget(btnAssociate);
    arrows->addWidget(btnDissociate);
    arrows->addStretch();
    grid->addWidget(lstColumns, 0, 0);
    grid->addLayout(arrows, 0, 1);
    grid->addWidget(lstFields, 0, 2);
    auto* lineRow = new QHBoxLayout;
    sbLine = new QScrollBar(Qt::Horizontal, this);
    sbLine->setObjectName(QStringLiteral("sbLine"));
    sbLine->setPageStep(1);
    lblLine = new QLabel(this);
    lblLine->setObjectName(QStringLiteral("lblLine"));
    lblLine->setMinimumWidth(60);
    lblLine->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lineRow->addWidget(sbLine, 1);
    lineRow->addWidget(lblLine);
    grid->addLayout(lineRow, 1, 0);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(2, 2);
    layout->addLayout(grid, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnOK = buttons->button(QDialogButtonBox::Ok);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    layout->addWidget(buttons);

    connect(sbLine, &QScrollBar::valueChanged, this, [this] { showLine(); });
    connect(lstColumns, &QListWidget::currentRowChanged, this, [this] { updateState(); });
    connect(lstFields, &QListWidget::currentRowChanged, this, [this] { updateState(); });
    connect(btnAssociate, &QPushButton::clicked, this, [this] { Associate(); });
    connect(btnDissociate, &QPushButton::clicked, this, [this] { Dissociate(); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (RunImport())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(560, 360);
    // The fields are listed first, so the updateState at the end of showLine sees a selected
    // field; with no file yet the column list is empty.
    showFields();
    showLine();
}

void TfrmCSVImport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window that was given its file already does not ask again.
    if (asked_ || !lines_.isEmpty())
        return;
    asked_ = true;
    // The request waits for the event loop so the file dialog opens after the window is on screen;
    // asked_, set before it, keeps a second show from asking again.
    QTimer::singleShot(0, this, [this] {
        if (!ChooseFile())
            reject();
    });
}

bool TfrmCSVImport::ChooseFile()
{
    TFileRequest request;
    request.kind = TFileRequest::Open;
    request.title = QStringLiteral("入力元CSVファイルの選択");
    request.filter = QStringLiteral("CSVファイル(*.csv)|*.csv|すべてのファイル(*.*)|*.*");
    request.defaultSuffix = QStringLiteral("csv");
    const bool chosen = OnFileRequest ? OnFileRequest(request) : ExecuteFileDialog(this, request);
    if (!chosen || request.fileName.isEmpty())
        return false;
    LoadFile(request.fileName);
    return true;
}

void TfrmCSVImport::LoadFile(const QString& fileName)
{
    try {
        // Any exception while reading leaves no lines and only a message; the dialog stays open
        // with OK disabled.
        lines_ = CSV::ReadFileLines(fileName);
    } catch (const std::exception&) {
        lines_.clear();
        ShowError(QStringLiteral("ファイルの読み込みに失敗しました"));
    }
    // A file of 4 lines gives the range 0..3, and an empty one gives 0..0. The bar may already be
    // at 0, and then valueChanged would not fire, so showLine is called directly.
    sbLine->setRange(0, std::max(0, int(lines_.size()) - 1));
    sbLine->setValue(0);
    showLine();
}

void TfrmCSVImport::showLine()
{
    // The selected row is noted before clear() and restored afterwards, clipped to the new line's
    // column count: row 5 on a line with 3 columns becomes row 2.
    const int row = std::max(0, lstColumns->currentRow());
    lstColumns->clear();
    const int line = sbLine->value();
    const QStringList fields = line < lines_.size() ? AlbumCSV::SplitImportLine(lines_[line]) : QStringList();
    for (int c = 0; c < fields.size(); ++c) {
        auto* item = new QListWidgetItem(QStringLiteral("%1：%2").arg(columnLabel(c), fields[c]), lstColumns);
        // The column index is stored on the item for Associate and updateState; columns are
        // counted per line, so lines of different widths list different columns.
        item->setData(Qt::UserRole, c);
        const bool used = std::find(columns_.column.begin(), columns_.column.end(), c) != columns_.column.end();
        QFont font = item->font();
        font.setBold(used);
        item->setFont(font);
    }
    if (lstColumns->count() > 0)
        lstColumns->setCurrentRow(std::min(row, lstColumns->count() - 1));
    // The label counts from 1: the third of 10 lines reads "3/10", and a file with no lines reads
    // "0/0".
    lblLine->setText(QStringLiteral("%1/%2").arg(lines_.isEmpty() ? 0 : line + 1).arg(lines_.size()));
    updateState();
}

void TfrmCSVImport::showFields()
{
    static const char* const formats[AlbumCSV::FieldCount] = {"No.：%1", "タイトル：%1", "時間：%1",
                                                               "アーティスト：%1", "アルバム：%1"};
    // The selected field survives the rebuild; with nothing selected yet it becomes row 0.
    const int row = std::max(0, lstFields->currentRow());
    lstFields->clear();
    for (int f = 0; f < AlbumCSV::FieldCount; ++f) {
        const int c = columns_.column[size_t(f)];
        // A field with no column (-1) shows only its label, with nothing after the separator.
        lstFields->addItem(QString::fromUtf8(formats[f]).arg(c >= 0 ? columnLabel(c) : QString()));
    }
    lstFields->setCurrentRow(row);
}

void TfrmCSVImport::Associate()
{
    const int field = lstFields->currentRow();
    const QListWidgetItem* item = lstColumns->currentItem();
    if (field < 0 || !item)
        return;
    const int column = item->data(Qt::UserRole).toInt();
    // A column already given to any field, this one included, is refused, so each column feeds at
    // most one field.
    if (std::find(columns_.column.begin(), columns_.column.end(), column) != columns_.column.end())
        return;
    columns_.column[size_t(field)] = column;
    showFields();
    showLine();
}

void TfrmCSVImport::Dissociate()
{
    const int field = lstFields->currentRow();
    if (field < 0)
        return;
    columns_.column[size_t(field)] = -1;
    showFields();
    showLine();
}

void TfrmCSVImport::updateState()
{
    const QListWidgetItem* item = lstColumns->currentItem();
    const int field = lstFields->currentRow();
    const bool columnFree = item && std::find(columns_.column.begin(), columns_.column.end(),
                                              item->data(Qt::UserRole).toInt()) == columns_.column.end();
    btnAssociate->setEnabled(columnFree && field >= 0);
    btnDissociate->setEnabled(field >= 0 && columns_.column[size_t(field)] >= 0);
    sbLine->setEnabled(lines_.size() > 1);
    btnOK->setEnabled(columns_.Any() && !lines_.isEmpty());
}

bool TfrmCSVImport::RunImport()
{
    // The lines and the mapping are copied for the work lambda; imported_ is reset so that a
    // failed import reports no albums from an earlier run.
    const QStringList lines = lines_;
    const AlbumCSV::TImportColumns columns = columns_;
    imported_ = 0;
    TfrmCSVProgress progress(TfrmCSVProgress::Import, [&](const AlbumCSV::TProgress& tell) {
        imported_ = AlbumCSV::ImportLines(albums_, lines, columns, tell);
    }, this);
    return progress.Execute();
}
