/*
 * Turns each analytics event into text and logs it.
 */
#include "services/analytics_log.h"

#include "services/zorvik.h"

void AnalyticsLog::send(const engine::Analytics::Event& event) {
    ZORVIK::Log(engine::Analytics::describe(event));
}
