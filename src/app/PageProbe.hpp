// PageProbe: what the browser page can ask the running game, for its tests and tools: where
// things are on the canvas and what the board is doing. Only the test build of the page links it
// in (build-web/site-test): the page that ships answers nothing of this.
#pragma once

#include <string>

class PageProbe {
public:
    // A JSON text answering `request`:
    //   "scene"        {"scene": name, "frame": n, "drawn": n}
    //   "buttons"      [{"path", "rect"}]: every button showing
    //   "node:<path>"  {"path": p, "shown": bool, "rect": [x, y, w, h], "text": t} (canvas pixels,
    //                  y down; the text when the node has one)
    //   "board"        the board's state, its tray slots and, while a piece is lifted, where its
    //                  first tile is and where that tile's solution cell is
    //   "frames"       {"count", "meanMs", "p95Ms", "maxMs"}: how long the frames since the last
    //                  "frames" took to step and draw
    //   "open-largest" opens the shipped level with the most cells and pieces on the board (for
    //                  the benchmarks) and answers {"stage", "level"}
    //   "upload:<base>" starts the event upload against the server at <base> (its lookup at
    //                  <base>/lookup), answering {"started": bool}
    static std::string answer(const std::string& request);
    // The time one frame took, kept for "frames".
    static void recordFrame(double milliseconds);
    // How the page's frame loop reports each frame's time: set to recordFrame where the probe is
    // linked in (the test build); the shipped page has no probe and leaves it empty.
    static inline void (*frameObserver)(double milliseconds) = nullptr;
};
