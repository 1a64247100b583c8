// The favourites dialog: the favourite directories as rows of a name and a directory; "New" adds
// a row, "Delete" removes the selected one, a double click edits a name or chooses a directory;
// OK replaces the configuration's favourites by the rows.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class CKIVUData;
class QTableWidget;

class CFavoriteDir : public QDialog {
public:
    CFavoriteDir(CKIVUData& data, QWidget* parent = nullptr);

    void OnNew();
    // False (and the message) when no row is selected.
    bool OnDelete();
    // Chooses the directory of the row (the folder browser unless replaced).
    void ChooseDirectory(int row);
    void accept() override;
    QTableWidget* List() const { return m_list; }

    // The folder browser: the chosen folder, or an empty text for Cancel.
    static std::function<QString(QWidget*, const QString&)>& DirectoryChooser();

private:
    CKIVUData& m_data;
    QTableWidget* m_list = nullptr;
};
