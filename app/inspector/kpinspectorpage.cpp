/*
 * Gives the inspector pages their common parts. It stacks fields in a tight vertical layout with
 * optional small captions. A failed check shows the alert and returns false. Dates go to and from
 * text through the user's preferred format, and duration fields are parsed within a fixed range.
 */
#include "app/inspector/kpinspectorpage.h"

#include "model/kpproject.h"
#include "platform/calendardate.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

KPInspectorPage::KPInspectorPage(const KPInspectorContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(8, 6, 8, 8);
    m_layout->setSpacing(3);
}

void KPInspectorPage::addField(const QString &caption, QWidget *field)
{
    if (!caption.isEmpty()) {
        auto *label = new QLabel(caption);
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * 0.9);
        label->setFont(font);
        m_layout->addWidget(label);
    }
    m_layout->addWidget(field);
}

bool KPInspectorPage::fail(const QString &message) const
{
    if (m_context.alert)
        m_context.alert(message);
    return false;
}

QString KPInspectorPage::dateText(const CalendarDate &date) const
{
    return date.isValid() ? date.format(m_context.dateFormat()) : QString();
}

std::optional<CalendarDate> KPInspectorPage::parseDate(const QString &text) const
{
    return CalendarDate::parse(text.trimmed(), m_context.dateFormat());
}

// Accepts whole numbers only. "0", "abc" and "36502" give nullopt, while " 5 " is trimmed and
// gives 5. Reading the text as 64-bit means a very large entry fails the range check instead of
// being cut to an int first.
std::optional<int> KPInspectorPage::durationField(const QLineEdit *field)
{
    bool ok = false;
    const qint64 days = field->text().trimmed().toLongLong(&ok);
    if (!ok || days < 1 || days > kMaxDurationField)
        return std::nullopt;
    return int(days);
}
