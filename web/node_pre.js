// The runner is a command: it sees the caller's environment (PITCHBURST_ASSETS, XDG_*, HOME) as the
// desktop build does, not emscripten's made-up one.
Module['preRun'] = (Module['preRun'] || []).concat([function () {
  for (const [name, value] of Object.entries(process.env)) ENV[name] = value;
}]);
