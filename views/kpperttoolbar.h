#pragma once

#include <QWidget>

class QComboBox;
class QSlider;
class QToolButton;

// The strip above the PERT chart: the box looks, three toggles (critical
// path; earliest and latest begins; begin date and duration) and the scale.
class KPPertToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit KPPertToolbar(QWidget *parent = nullptr);

    QComboBox *looksPopUp() const { return m_looks; }
    QToolButton *criticalPathButton() const { return m_criticalPath; }
    QToolButton *earliestLatestButton() const { return m_earliestLatest; }
    QToolButton *beginDateButton() const { return m_beginDate; }
    QSlider *scaleSlider() const { return m_scale; }

    // The toggles' pictures, each with its on and off states.
    void setToggleIcons(const QIcon &criticalPath, const QIcon &earliestLatest,
                        const QIcon &beginDate);

Q_SIGNALS:
    // A look or a toggle changed.
    void controlsChanged();
    void scaleChanged(int scale);

private:
    QToolButton *toggle(const QString &name, const QString &tip);

    QComboBox *m_looks = nullptr;
    QToolButton *m_criticalPath = nullptr;
    QToolButton *m_earliestLatest = nullptr;
    QToolButton *m_beginDate = nullptr;
    QSlider *m_scale = nullptr;
};
