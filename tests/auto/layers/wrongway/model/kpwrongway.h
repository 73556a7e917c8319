#pragma once

#include "model/kptask.h"
#include "platform/calendardate.h"
#include "scheduling/kpcalendar.h"
