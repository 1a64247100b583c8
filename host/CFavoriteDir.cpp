/*
 * Edits the favourites in a table that serves as a working copy. The constructor fills the rows
 * from the configuration data, the buttons and double clicks change only the table, and accept()
 * hands all rows back at once. Cancel goes straight to the base class, so the edits are dropped
 * with the dialog.
 */
#include "host/CFavoriteDir.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "afx/afx.h"
#include "host/CKIVUData.h"

// Returns a reference to one function object shared by all dialogs, so assigning to it replaces
// the browser for every later choice.
std::function<QString(QWidget*, const QString&)>& CFavoriteDir::DirectoryChooser() {
    static std::function<QString(QWidget*, const QString&)> chooser = [](QWidget* parent, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, "Choose Favorite Dir", start);
    };
    return chooser;
}

CFavoriteDir::CFavoriteDir(CKIVUData& data, QWidget* parent) : QDialog(parent), m_data(data) {
    setWindowTitle("Favorites");
    auto* layout = new QVBoxLayout(this);
    m_list = new QTableWidget(0, 2, this);
    m_list->setHorizontalHeaderLabels({"Name", "Directory"});
    m_list->setColumnWidth(0, 100);
    m_list->setColumnWidth(1, 180);
    m_list->horizontalHeader()->setSortIndicatorShown(false);
    m_list->verticalHeader()->hide();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Switches off the table's own ways of starting an edit. Only the double click handler below
    // opens an editor, and only for the name column.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < data.GetFavoriteCount(); ++i) {
        m_list->insertRow(i);
        m_list->setItem(i, 0, new QTableWidgetItem(QString::fromStdString(data.GetFavoriteName(i))));
        m_list->setItem(i, 1, new QTableWidgetItem(QString::fromStdString(data.GetFavoriteDir(i))));
    }
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    const char* texts[4] = {"OK", "Cancel", "New", "Delete"};
    QPushButton* made[4];
    // The positions in texts tie the buttons to the connections below; both have to change
    // together.
    for (int i = 0; i < 4; ++i) {
        made[i] = new QPushButton(texts[i], this);
        buttons->addWidget(made[i]);
    }
    made[0]->setDefault(true);
    layout->addLayout(buttons);
    connect(made[0], &QPushButton::clicked, this, &CFavoriteDir::accept);
    connect(made[1], &QPushButton::clicked, this, &QDialog::reject);
    connect(made[2], &QPushButton::clicked, this, [this] { OnNew(); });
    connect(made[3], &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column == 0)
            m_list->editItem(m_list->item(row, 0));
        else
            ChooseDirectory(row);
    });
    resize(320, 260);
}

void CFavoriteDir::OnNew() {
    const int row = m_list->rowCount();
    m_list->insertRow(row);
    m_list->setItem(row, 0, new QTableWidgetItem("New Favourite"));
    m_list->setItem(row, 1, new QTableWidgetItem("Dbl Click to Change Dir"));
}

bool CFavoriteDir::OnDelete() {
    // Whole rows are selected, so the list holds the cells of a single row and the first one tells
    // which.
    const QList<QTableWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        AfxMessageBox("Select the Favorite to Delete!!", MB_OK);
        return false;
    }
    m_list->removeRow(selected.front()->row());
    return true;
}

void CFavoriteDir::ChooseDirectory(int row) {
    QTableWidgetItem* item = m_list->item(row, 1);
    // A row without a directory cell is left alone.
    if (!item)
        return;
    // The cell's present text is the starting folder. An empty function object counts as Cancel.
    const QString chosen = DirectoryChooser() ? DirectoryChooser()(this, item->text()) : QString();
    if (!chosen.isEmpty())
        item->setText(chosen);
}

void CFavoriteDir::accept() {
    // The two lists run in parallel: entry i of both belongs to row i. A missing cell adds an
    // empty text, as skipping it would shift the later directories against their names.
    std::vector<std::string> names, dirs;
    for (int row = 0; row < m_list->rowCount(); ++row) {
        names.push_back(m_list->item(row, 0) ? m_list->item(row, 0)->text().toStdString() : std::string());
        dirs.push_back(m_list->item(row, 1) ? m_list->item(row, 1)->text().toStdString() : std::string());
    }
    m_data.SetFavorites(std::move(names), std::move(dirs));
    QDialog::accept();
}
