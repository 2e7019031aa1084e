// The start and end every window benchmark shares: an offscreen application,
// a region of STUDENTS students (the first argument, 120 000 when none is
// given) with its total-score ranks, and at the end the peak memory printed
// and every window closed.
#pragma once

#include "support/GuiBench.h"

#include "ui/Windows.h"

#include <QApplication>

#include <cstdlib>

namespace tessarin::bench {

struct OffscreenPlatform
{
    OffscreenPlatform() { qputenv("QT_QPA_PLATFORM", "offscreen"); }
};

class WindowBench
{
  public:
    WindowBench(int &argc, char **argv)
        : m_app(argc, argv)
        , m_region(argc > 1 ? std::atoi(argv[1]) : 120000)
    {
    }
    ~WindowBench()
    {
        printFooter();
        windows::closeAllTracked();
    }
    WindowBench(const WindowBench &) = delete;
    WindowBench &operator=(const WindowBench &) = delete;

    const AppContext &ctx() const { return m_region.ctx; }

  private:
    OffscreenPlatform m_platform; // before the application reads it
    QApplication m_app;
    RegionBench m_region;
};

} // namespace tessarin::bench
