#pragma once
// Makes scripts with OnRenderImage image effects of the camera on their game
// object (the scripting host's image-effect hooks). The camera class
// installs it when it registers.

void InstallScriptImageEffects();
