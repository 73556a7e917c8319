#pragma once

#include <QLoggingCategory>

// A soft check: when `cond` does not hold, KP_CHECK logs it with file and line
// to the category of the folder being compiled and then runs `action`, the
// fallback (`return`, `return {}`, `continue`...). A wrong call order shows in
// the log instead of passing silently.
//
// The build names the category function of each folder in KP_LOG_CATEGORY
// (see the top-level CMakeLists.txt), so the macro takes no category argument.
#ifndef KP_LOG_CATEGORY
#error "KP_LOG_CATEGORY is not set for this target; give the folder a logging category"
#endif

Q_DECLARE_LOGGING_CATEGORY(KP_LOG_CATEGORY)

// An if/else rather than do/while so that `continue` and `break` reach the
// caller's loop.
#define KP_CHECK(cond, action)                                                                     \
    if (Q_LIKELY(cond)) {                                                                          \
    } else {                                                                                       \
        qCWarning(KP_LOG_CATEGORY).nospace().noquote()                                             \
            << "check failed: " << #cond << " (" << __FILE__ << ":" << __LINE__ << ")";            \
        action;                                                                                    \
    }
