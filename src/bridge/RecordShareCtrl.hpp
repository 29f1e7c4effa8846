// RecordShareCtrl: the share view. When it is created it copies a band of the finished frame (the
// board and its picture) into a texture and shows it as a preview; the share button hands that
// picture to the host and pays 100 coins when the host reports the share done; the close button
// dismisses the view. Either way out leads on to the lucky cards.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Types.hpp"

#include <memory>
#include <string>

namespace engine {
class Button;
class Node;
class RawImage;
struct Texture;
} // namespace engine

class RecordShareCtrl : public engine::ComponentOf<RecordShareCtrl> {
public:
    static constexpr const char* kClassName = "RecordShareCtrl";

    // The rectangle of the frame to copy, in screen pixels from the lower-left corner, for a
    // screen of `width` x `height` pixels with the board's centre at `boardCentre` (screen
    // pixels). Normally the full width, from 300/750 of the width below the vertical centre, 760/750
    // of the width tall; on a screen too short for that, the largest band of the same shape that
    // lies inside the frame, centred on the board.
    static engine::Rect captureBand(int width, int height, engine::Vec2 boardCentre);
    // The texture's size for a band: each side with its fraction dropped.
    static engine::Vec2 textureSize(const engine::Rect& band);

    // The capture, at the end of the frame in which the view was created.
    engine::Routine CaptureScreenshot();
    void onClickShare(engine::Button* btnSelf);
    void onClickClose();

    // What the preview shows (null until captured, or when the capture failed).
    const std::shared_ptr<engine::Texture>& picture() const { return picture_; }

    void fields(engine::FieldVisitor& v) override;
    const engine::MethodTable& methods() const override;
    void awake() override;
    // The capture is megabytes of the heap: its pages go back to the system once the frames
    // that drew the preview are gone.
    void onDestroy() override;

private:
    void onClickShareAt(const std::string& path);

    engine::RawImage* preView = nullptr;
    engine::Node* viewM = nullptr;
    engine::Button* btnSelf = nullptr;
    std::shared_ptr<engine::Texture> picture_;
    bool leaving_ = false;
};
