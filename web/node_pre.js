// The runner is a command: it sees the caller's environment (PITCHBURST_ASSETS, XDG_*, HOME) as the
// desktop build does, not emscripten's made-up one. Like the desktop build, it finds the assets
// beside itself (an `assets` link in its build folder) when nothing names others.
Module['preRun'] = (Module['preRun'] || []).concat([function () {
  var env = process.env;
  for (var name in env) ENV[name] = env[name];
  if (!env['PITCHBURST_ASSETS']) {
    var beside = require('path').join(__dirname, 'assets');
    if (require('fs').existsSync(require('path').join(beside, 'scenes'))) ENV['PITCHBURST_ASSETS'] = beside;
  }
}]);
