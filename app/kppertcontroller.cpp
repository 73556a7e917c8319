/*
 * Ties a PERT chart view to its toolbar strip: the toggles and the looks pop-up become chart
 * options, and the slider becomes the chart scale. The project to chart and whether the PERT mode
 * is active are tracked separately. PERT values and the earliest and latest dates are computed
 * with a fast calendar only in showProject, which runs while the chart is shown. The view and
 * toolbar are held by QPointer, so the slots check them before use.
 */
#include "app/kppertcontroller.h"

#include "app/kpartwork.h"
#include "model/kpproject.h"
#include "platform/kpcheck.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"
#include "scheduling/kpfastcalendar.h"
#include "scheduling/kppert.h"
#include "views/kpperttoolbar.h"
#include "views/kppertview.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

KPPertController::KPPertController(KPPertView *view, KPPertToolbar *toolbar, Preferences *prefs,
                                   KPCalendar *calendar, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_toolbar(toolbar)
    , m_prefs(prefs)
    , m_calendar(calendar)
{
    // m_shown is still false here, so preferencesReloaded only reads the date format and does not
    // lay out the chart.
    KP_CHECK(m_view && m_toolbar, return );
    m_view->setLookImages(&KPArtwork::pertLook);
    m_toolbar->setToggleIcons(KPArtwork::pertToggle(3), KPArtwork::pertToggle(2),
                              KPArtwork::pertToggle(1));
    connect(m_toolbar, &KPPertToolbar::controlsChanged, this,
            &KPPertController::refreshFromControls);
    connect(m_toolbar, &KPPertToolbar::scaleChanged, this, &KPPertController::changeScale);
    preferencesReloaded();
    initializePert();
}

KPPertView *KPPertController::pertView() const
{
    return m_view;
}

void KPPertController::refresh()
{
    if (m_view)
        m_view->viewport()->update();
}

void KPPertController::refreshFromControls()
{
    KP_CHECK(m_view && m_toolbar, return );
    // A pop-up with no selection gives index -1, which is clamped to look 0. The three toggles
    // change the layout, so a change to any of them goes through setOptions. When only the look
    // differs, setSwitchDraw applies it alone.
    const int look = m_toolbar->looksPopUp()->currentIndex();
    KPPertOptions options = m_view->options();
    options.setCP(m_toolbar->criticalPathButton()->isChecked());
    options.setEL(m_toolbar->earliestLatestButton()->isChecked());
    options.setBD(m_toolbar->beginDateButton()->isChecked());
    const KPPertOptions &now = m_view->options();
    const bool relayout =
        options.CP() != now.CP() || options.EL() != now.EL() || options.BD() != now.BD();
    options.setSwitchDraw(std::max(look, 0));
    // A new look only repaints.
    if (relayout)
        m_view->setOptions(options);
    else
        m_view->setSwitchDraw(options.switchDraw());
}

void KPPertController::changeScale(int scale)
{
    if (m_view)
        m_view->setScale(scale);
}

void KPPertController::initializePert()
{
    KP_CHECK(m_view && m_toolbar, return );
    for (QToolButton *button : {m_toolbar->criticalPathButton(), m_toolbar->earliestLatestButton(),
                                m_toolbar->beginDateButton()}) {
        // The blocker keeps each button from emitting toggle signals while it is cleared, and the
        // options are then reset directly.
        const QSignalBlocker blocker(button);
        button->setChecked(false);
    }
    KPPertOptions options = m_view->options();
    options.setCP(false);
    options.setEL(false);
    options.setBD(false);
    m_view->setOptions(options);
}

void KPPertController::setProject(KPProject *project)
{
    // Outside the PERT mode the view gets no project, so nothing is computed until the mode is
    // entered.
    m_project = project;
    if (m_shown)
        showProject();
    else if (m_view)
        m_view->setProject(nullptr);
}

void KPPertController::viewSwitched(View view)
{
    // Leaving the mode only clears m_shown. Entering it, or being switched to it again while
    // already in it, recomputes the values and shows the project again.
    const bool shown = view == View::Pert;
    if (shown == m_shown && !shown)
        return;
    m_shown = shown;
    if (m_shown)
        showProject();
}

void KPPertController::preferencesReloaded()
{
    if (!m_view || !m_prefs)
        return;
    m_view->setDateFormat(m_prefs->stringForKey(QStringLiteral("user default date format")));
    if (m_shown)
        m_view->layoutChart();
}

void KPPertController::showProject()
{
    KP_CHECK(m_view, return );
    // The computation is skipped without a project or a calendar, but the view is still given the
    // project, which may be null.
    if (m_project && m_calendar) {
        KPFastCalendar fast(*m_calendar);
        KPScheduling::calcPertValues(*m_project, fast);
        KPScheduling::calcEarAndLatDates(*m_project, fast);
    }
    m_view->setProject(m_project);
}
