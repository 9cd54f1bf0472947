#pragma once
// The textures grab passes copy the frame into, taken from the temporary
// render-texture pool for the current camera: one shared "_GrabTexture"
// grabbed anew at each unnamed grab, and one texture per name grabbed once
// a frame. The render loop's clean-up gives them back. Main thread only.

// Installs the grab services into the shader runtime.
void InstallGrabPassTextures();
