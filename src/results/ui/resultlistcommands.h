#pragma once

class ResultsHost;

#include <functional>

// "Clear List" beneath the results, removal of rows by double-click, "Open Results...", and the
// rows' menu, whose "Show Page" calls showPage with the 0-based row.
void connectResultListCommands(ResultsHost &host, std::function<void(int row)> showPage);
