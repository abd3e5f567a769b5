#pragma once

// The four whole-image turns and mirrors of the editor, in menu order. The document carries
// them out (AnnotateDocument::Transform names this type).
enum class AnnotateTransform {
    rotateLeft,     // "Rotate Left": a quarter turn counter-clockwise
    rotateRight,    // "Rotate Right": a quarter turn clockwise
    flipHorizontal, // "Flip Horizontal": mirror left to right
    flipVertical,   // "Flip Vertical": mirror top to bottom
};
