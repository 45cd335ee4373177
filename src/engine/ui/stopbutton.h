#pragma once

class QPushButton;
class RunControl;

// A "Stop" button for the runs of a window, enabled only while one goes on.
QPushButton *makeStopButton(RunControl &runs);
