#pragma once

#include "skiffer/statusdisplay.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

// The small floating window of an upload: one message line, a progress bar,
// Cancel (Close after a failure) and a detail area with every message so far,
// which can be folded away.
class StatusWindow : public QWidget, public StatusDisplay
{
    Q_OBJECT

public:
    explicit StatusWindow(QWidget *parent = nullptr);
    ~StatusWindow() override;

    QObject *displayObject() override { return this; }
    void setMessage(const QString &message) override;
    void setProgress(double value, double max) override;
    void setIndeterminate(bool indeterminate) override;
    void showUpload(const QString &title) override;
    void setButtonToClose() override;

    bool isDetailShown() const;
    void setDetailShown(bool shown);

    QLabel *infoField() const { return m_infoField; }
    QProgressBar *progressIndicator() const { return m_progressIndicator; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPlainTextEdit *detailBox() const { return m_detailBox; }

Q_SIGNALS:
    // The button, or the window's close box.
    void buttonPressed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_infoField = nullptr;
    QProgressBar *m_progressIndicator = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QToolButton *m_detailToggle = nullptr;
    QPlainTextEdit *m_detailBox = nullptr;
    int m_detailBoxHeight = 120;
};
