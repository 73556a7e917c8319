/*
 * Builds the floating status window of an upload and maps the controller's message and progress
 * calls onto its label, bar and detail log. Progress is scaled to a fixed number of bar steps, and
 * a zero range shows the indeterminate state. Every message is also appended to the foldable
 * detail box. Both the button and the window's close box end in buttonPressed, so the controller
 * alone decides when the window goes away.
 */
#include "skiffer/statuswindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// QProgressBar counts in ints; files may be larger than that in bytes.
constexpr int kProgressSteps = 1000;

} // namespace

StatusWindow::StatusWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_infoField(new QLabel(this))
    , m_progressIndicator(new QProgressBar(this))
    , m_cancelButton(new QPushButton(tr("Cancel"), this))
    , m_detailToggle(new QToolButton(this))
    , m_detailBox(new QPlainTextEdit(this))
{
    m_infoField->setMinimumWidth(320);
    m_progressIndicator->setRange(0, kProgressSteps);
    m_progressIndicator->setValue(0);
    m_progressIndicator->setTextVisible(false);

    m_detailToggle->setArrowType(Qt::RightArrow);
    m_detailToggle->setText(tr("Details"));
    m_detailToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_detailToggle->setAutoRaise(true);
    m_detailBox->setReadOnly(true);
    // Keeps only the last 500 messages; older lines drop off the top.
    m_detailBox->setMaximumBlockCount(500);
    m_detailBox->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_detailToggle);
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_infoField);
    layout->addWidget(m_progressIndicator);
    layout->addLayout(buttons);
    // Stretch 1 gives the detail box any extra height when the window is resized.
    layout->addWidget(m_detailBox, 1);

    connect(m_cancelButton, &QPushButton::clicked, this, &StatusWindow::buttonPressed);
    connect(m_detailToggle, &QToolButton::clicked, this,
            [this] { setDetailShown(!isDetailShown()); });
}

StatusWindow::~StatusWindow() = default;

void StatusWindow::setMessage(const QString &message)
{
    m_infoField->setText(message);
    m_detailBox->appendPlainText(message);
}

void StatusWindow::setProgress(double value, double max)
{
    // A zero maximum means the bar was left indeterminate, so a value first restores the step
    // range. Example: value 750 of max 1500 gives fraction 0.5 and bar value 500; a max of 0 or
    // below shows an empty bar.
    if (m_progressIndicator->maximum() == 0)
        m_progressIndicator->setRange(0, kProgressSteps);
    const double fraction = max > 0.0 ? qBound(0.0, value / max, 1.0) : 0.0;
    m_progressIndicator->setValue(int(fraction * kProgressSteps));
}

void StatusWindow::setIndeterminate(bool indeterminate)
{
    // Range 0..0 shows a busy bar; switching back restores the step range only if the bar was
    // busy, and the next setProgress sets the value.
    if (indeterminate)
        m_progressIndicator->setRange(0, 0);
    else if (m_progressIndicator->maximum() == 0)
        m_progressIndicator->setRange(0, kProgressSteps);
}

void StatusWindow::showUpload(const QString &title)
{
    setWindowTitle(title);
    show();
    raise();
    activateWindow();
}

void StatusWindow::setButtonToClose()
{
    m_cancelButton->setText(tr("Close"));
}

bool StatusWindow::isDetailShown() const
{
    return !m_detailBox->isHidden();
}

void StatusWindow::setDetailShown(bool shown)
{
    if (shown == isDetailShown())
        return;
    if (shown) {
        m_detailBox->show();
        // Grows the window by the remembered box height, 120 the first time, so the other widgets
        // keep their size.
        resize(width(), height() + m_detailBoxHeight);
    } else {
        // Remember the height the user gave it for the next time.
        m_detailBoxHeight = m_detailBox->height();
        m_detailBox->hide();
        // Shrinks the window back to what the remaining widgets need.
        adjustSize();
    }
    m_detailToggle->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
}

void StatusWindow::closeEvent(QCloseEvent *event)
{
    // The controller decides when the program ends.
    event->ignore();
    Q_EMIT buttonPressed();
}
