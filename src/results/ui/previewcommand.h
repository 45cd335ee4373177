#pragma once

class MainWindow;

// A click on a source entry previews its text.
void connectPreviewCommand(MainWindow &window);
