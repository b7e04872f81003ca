// GDI+ for the framework: start-up and shut-down for the process (the application object calls
// them on the GUI thread; tests call them themselves). Shut-down clears the image cache first,
// because cached bitmaps must be disposed of while GDI+ is still running.
#pragma once

// Starts GDI+ once; later calls only report whether it runs. True when GDI+ is running.
bool qeGdiplusStartup();
// Clears QePixmapCache and shuts GDI+ down; nothing when it was not started here.
void qeGdiplusShutdown();
bool qeGdiplusRunning();

namespace Gdiplus {
class GpGraphics;
class GpImage;
class GpBitmap;
class GpRegion;
}  // namespace Gdiplus
