#pragma once
// The pictures of the editor tools (the hand cursors, the measurement
// switch) are compiled into this library; they are registered on first use.
void InitEditorToolPictures();
