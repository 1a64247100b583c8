// The main window's status bar: pane 0 (prompts and the idle text) holds the progress bar that long
// operations drive and the message bar, a line of text with a small picture whose background
// alternates between silver and light blue at every new message; the panes 59146 to 59148 follow,
// 70 pixels wide each.
#pragma once

#include <QImage>
#include <QStatusBar>
#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;

class CMyMessageBar : public QWidget {
public:
    static constexpr unsigned kSilver = 0xC0C0C0;
    static constexpr unsigned kBlue = 0xE6D79E;

    explicit CMyMessageBar(QWidget* parent = nullptr);

    // Stores a new text and flips the background (also for the same text); repaints at once.
    void SetMessageText(const QString& text);
    // The picture of the host bitmap number; false (picture and its size kept) when there is none.
    bool SetIcon(int number);
    const QString& Text() const { return m_text; }
    // The background as the system's colour value (red in the low byte).
    unsigned Background() const { return m_background; }
    QSize IconSize() const { return {m_iconWidth, m_iconHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text = "Use File Open to open a file";
    QImage m_icon;
    int m_iconWidth = 0;
    int m_iconHeight = 0;
    unsigned m_background = kSilver;
};

class CMyStatusBar : public QStatusBar {
public:
    explicit CMyStatusBar(QWidget* parent = nullptr);

    // Mode 0 hides the bar; mode 1 sets the range 0..range (none below 0), the step and position 0 and
    // shows it when hidden; mode 2 advances one step; others nothing. Always nonzero.
    int SetProgress(int mode, int range, int step);
    // Shows or hides the progress bar; the state before.
    int ShowProgress(int flag);
    // The text of pane 0 to 3, repainted at once; false for other panes.
    bool SetPaneText(int pane, const QString& text);
    QString PaneText(int pane) const;
    void SetMessageText(const QString& text) { m_message->SetMessageText(text); }
    bool SetIcon(int number) { return m_message->SetIcon(number); }
    void PlaceProgress();
    void PlaceMessageBar();

    CMyMessageBar* MessageBar() const { return m_message; }
    QProgressBar* ProgressBar() const { return m_progress; }
    QWidget* FirstPane() const { return m_pane0; }
    bool ProgressShown() const { return m_progressShown != 0; }
    int ProgressStep() const { return m_step; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_pane0 = nullptr;
    QLabel* m_prompt = nullptr;
    QLabel* m_panes[3] = {nullptr, nullptr, nullptr};
    QProgressBar* m_progress = nullptr;
    CMyMessageBar* m_message = nullptr;
    int m_progressWidth = 150;
    int m_progressShown = 0;
    int m_step = 1;
};
