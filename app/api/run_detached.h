#pragma once
#include <QCoroTask>

// Lets `task` run to its end with nobody waiting for it. A page's loads keep their own
// failure state; anything they still let escape is dropped here, so that no exception
// reaches the event loop.
void runDetached(QCoro::Task<void> task);
