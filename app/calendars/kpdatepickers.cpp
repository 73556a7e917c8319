#include "app/calendars/kpdatepickers.h"

#include "app/calendars/kpdatefield.h"

KPDatePickers::KPDatePickers(QObject *parent)
    : QObject(parent)
{
}

KPDatePickers::~KPDatePickers() = default;

void KPDatePickers::attach(KPDateField *field)
{
    Q_UNUSED(field);
}
