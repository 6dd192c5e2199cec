# The scene-play half of the hidden-object scene (coordinator, scene view, both bars) sits on the
# shell's popups and layers: these files are built into the application library, not this one.
set(TESSALY_HOG_PLAY_SCENE_REGEX
  "/(HOGManager|HOGManagerStartup|UIHOGScene|SceneScrollView|UIMaskedView|HogBottomHudController|HogBottomHudControllerHints|HogTopHudController|HogHudBar|CooldownClockView|HogBundleImage)\\.cpp$")
