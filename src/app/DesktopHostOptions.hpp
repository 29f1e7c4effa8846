// DesktopHostOptions: how the desktop host behaves, set from the command line or by a test.
#pragma once

#include <string>
#include <string_view>

struct DesktopHostOptions {
    // What a rewarded-video request does.
    enum class Video {
        Watch,   // a panel counts down; watched to the end rewards, closed early fails
        Instant, // rewards at once (answer on the next frame)
        Fail,    // no video to show: the host reports an error (answer on the next frame)
    };

    Video video = Video::Watch;
    float videoSeconds = 5.f; // length of a watched video
    float toastSeconds = 2.f; // how long a toast stays
    // Where the analytics files go; empty: the player's data folder.
    std::string dataFolder;
    bool analytics = true;
    // Stand-ins for the phone app's ads (banner, rectangle, interstitial), for tests and
    // screenshots; a player sees none, and an interstitial asked for closes at once.
    bool adPlaceholders = false;
    // Where shared pictures go; empty: the player's pictures folder (see DesktopShare).
    std::string picturesFolder;
    // What the host tells the bridge about the device once the bridge has called it.
    std::string userAgent = "TilePuzzleDesktop/1.0";
    std::string deviceModel; // empty: the system's name and machine

    // Takes one command-line argument if it is one of the host's switches (true), including a
    // switch with a bad value, which is logged and leaves the option unchanged:
    //   --video=watch|instant|fail   --video-seconds=N   --toast-seconds=N
    //   --data-dir=FOLDER            --no-analytics   --ads=placeholders|none
    bool consume(std::string_view argument);
    // The switches, for a --help text.
    static const char* usage();
};
