#pragma once
// What a camera draws over its finished frame from outside the camera
// library: the GUI layer (Runtime/RenderLayers fills the entry when
// its class registers). While the entry is empty nothing is drawn. Main
// thread.

class Behaviour;

struct CameraRenderLayerEntries
{
    // The enabled GUILayer of the camera being rendered.
    void (*renderGUILayer)(Behaviour& layer);
};
CameraRenderLayerEntries& GetCameraRenderLayerEntries();
