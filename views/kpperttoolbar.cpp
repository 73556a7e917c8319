/*
 * Builds the PERT toolbar as one row: a look combo box, three checkable toggle buttons, a stretch,
 * then a scale slider. Any look choice or toggle flip is forwarded as the argument-less
 * controlsChanged, so the receiver reads the current state through the getters. Slider moves are
 * forwarded as scaleChanged with the new value.
 */
#include "views/kpperttoolbar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

KPPertToolbar::KPPertToolbar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pertToolbar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(6);

    m_looks = new QComboBox;
    m_looks->setObjectName(QStringLiteral("pertLooks"));
    // Each entry's position is its index in the combo box, so inserting or reordering entries
    // changes the index that every later look reports.
    m_looks->addItems({tr("Outline"), tr("Aqua"), tr("Blue"), tr("Blur"), tr("Brown"), tr("Green"),
                       tr("Grey"), tr("Inset"), tr("Classic"), tr("Metal"), tr("Round")});
    m_looks->setToolTip(tr("Look of the boxes"));
    layout->addWidget(new QLabel(tr("Look:")));
    layout->addWidget(m_looks);
    layout->addSpacing(12);

    m_criticalPath = toggle(QStringLiteral("pertCriticalPath"), tr("Show the critical path"));
    m_earliestLatest = toggle(QStringLiteral("pertEarliestLatest"),
                              tr("Show the earliest and latest begin dates"));
    m_beginDate = toggle(QStringLiteral("pertBeginDate"), tr("Show the begin date and duration"));
    for (QToolButton *button : {m_criticalPath, m_earliestLatest, m_beginDate})
        layout->addWidget(button);
    layout->addStretch(1);

    m_scale = new QSlider(Qt::Horizontal);
    m_scale->setObjectName(QStringLiteral("pertScale"));
    // The scale runs from 1 to 5 and starts at 2. A page step of 1 makes each click on the groove
    // move exactly one tick.
    m_scale->setRange(1, 5);
    m_scale->setValue(2);
    m_scale->setPageStep(1);
    m_scale->setTickPosition(QSlider::TicksBelow);
    m_scale->setTickInterval(1);
    m_scale->setFixedWidth(140);
    m_scale->setToolTip(tr("Scale"));
    layout->addWidget(new QLabel(tr("Scale:")));
    layout->addWidget(m_scale);

    // activated fires only when the user picks an item, not on setCurrentIndex. Setting the look
    // from code therefore emits no controlsChanged.
    connect(m_looks, &QComboBox::activated, this, &KPPertToolbar::controlsChanged);
    // valueChanged also fires for setValue from code, whenever the value actually changes.
    connect(m_scale, &QSlider::valueChanged, this, &KPPertToolbar::scaleChanged);
}

// Makes one checkable, auto-raised toggle. The caller adds it to the layout, which gives it its
// parent.
QToolButton *KPPertToolbar::toggle(const QString &name, const QString &tip)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setIconSize(QSize(32, 24));
    button->setToolTip(tip);
    // toggled fires for setChecked from code as well as for clicks, so restoring a toggle's state
    // also emits controlsChanged.
    connect(button, &QToolButton::toggled, this, &KPPertToolbar::controlsChanged);
    return button;
}

// The buttons have no icon until this is called.
void KPPertToolbar::setToggleIcons(const QIcon &criticalPath, const QIcon &earliestLatest,
                                   const QIcon &beginDate)
{
    m_criticalPath->setIcon(criticalPath);
    m_earliestLatest->setIcon(earliestLatest);
    m_beginDate->setIcon(beginDate);
}
