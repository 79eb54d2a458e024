#pragma once
// Editing commands that turn selected components into another kind of
// component in one undoable step.
#include <QString>

class TBrimComponent;
class TBrimPageWorker;

// Turns a component into a picture of itself, in its place and under its ID,
// so that interactions aiming at it still find it. With exactly one link the
// result is an image with that link; otherwise a group of the image and one
// hot spot per link area. A group is only converted after the user agreed.
// Answers the new image or group, or none.
TBrimComponent *TransToImage(TBrimPageWorker *AWorker, TBrimComponent *ACom);

// The question asked before a group becomes a picture.
QString TransToImageQuestion();

// --- popup panel transform
// Moves the active group's selection into the content of a new popup panel
// at the top level of the page, keeping the components' places relative to
// each other; one undo step takes it back. Answers the new popup panel, or
// none without a selection.
TBrimComponent *TransToPopupPanel(TBrimPageWorker *AWorker);

// --- repeater transform
// Turns the active group's selection into a repeater whose seed cell holds
// it: a single plain group is the seed itself, anything else is grouped for
// the moment. One undo step brings the components back. Answers the new
// repeater, or none without a selection.
TBrimComponent *TransToRepeater(TBrimPageWorker *AWorker);

