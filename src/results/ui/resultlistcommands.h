#pragma once

class ResultsHost;

// "Clear List" beneath the results and removal of one row by double-click.
void connectResultListCommands(ResultsHost &host);
