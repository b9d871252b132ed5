// The page's saved game: the data directory lives on IndexedDB (IDBFS's layout: one record per
// file), is loaded before main() runs, and is written back after every change to it.
//
// The game's own crash-safety rules (a commit before a write returns, a store replaced by rename)
// assume that the disk holds the files as they were at some moment. The write-back keeps that:
// the changed files are copied out of memory at once, between two frames, when no write is half
// done, and all of them go into the database in one IndexedDB transaction, which lands whole or not
// at all. So the database always holds the directory as it was at the end of some frame, never a
// mix of two. (IDBFS's own syncfs reads the files when the database answers, frames later.)
var PB_SAVE_ROOT = '/save';
var PB_DATA_DIR = PB_SAVE_ROOT + '/pitchburst';

Module['preRun'] = (Module['preRun'] || []).concat([function () {
  ENV['XDG_DATA_HOME'] = PB_SAVE_ROOT;
  ENV['XDG_STATE_HOME'] = '/tmp/state';  // the log is the console's
  ENV['PITCHBURST_ASSETS'] = '/assets';
  FS.mkdirTree(PB_DATA_DIR);
  FS.mount(IDBFS, {}, PB_DATA_DIR);
  addRunDependency('pb-saved-game');
  FS.syncfs(true, function (err) {
    if (err) {
      // The game starts all the same, on an empty directory; writes then try to land again.
      console.error('pitchburst: the saved game could not be read from this browser\'s storage (' + err + ')');
    }
    pbTrackWrites();
    removeRunDependency('pb-saved-game');
  });
}]);

var pbDirty = Object.create(null);  // paths under the data directory changed since the last copy
var pbWriteScheduled = false;
var pbWriting = false;
var pbPending = null;  // a copy taken while the one before was still being written

function pbUnder(path) {
  return typeof path === 'string' && (path === PB_DATA_DIR || path.indexOf(PB_DATA_DIR + '/') === 0);
}

function pbMark(path) {
  if (!pbUnder(path)) return;
  pbDirty[path] = true;
  if (!pbWriteScheduled) {
    pbWriteScheduled = true;
    // After the task that wrote: the rest of the frame's writes are done by then.
    setTimeout(pbWriteBack, 0);
  }
}

function pbPathOf(target) {
  if (typeof target === 'string') return PATH_FS.resolve(target);
  if (target && target.node) return FS.getPath(target.node);  // a stream
  if (target && target.name !== undefined) return FS.getPath(target);  // a node
  return null;
}

// Every way the game changes a file goes through one of these.
function pbTrackWrites() {
  function wrap(name, pathsOf) {
    var original = FS[name];
    FS[name] = function () {
      var result = original.apply(this, arguments);
      var paths = pathsOf(arguments);
      for (var i = 0; i < paths.length; i++) pbMark(paths[i]);
      return result;
    };
  }
  function first(args) { return [pbPathOf(args[0])]; }
  wrap('write', first);
  wrap('truncate', first);
  wrap('mknod', first);
  wrap('mkdir', first);
  wrap('rmdir', first);
  wrap('unlink', first);
  wrap('chmod', first);
  wrap('rename', function (args) { return [pbPathOf(args[0]), pbPathOf(args[1])]; });
}

// The changed paths as they are now: a record to store, or null to delete (with what was below).
function pbTakeCopy() {
  var copy = [];
  var paths = Object.keys(pbDirty).sort();
  pbDirty = Object.create(null);
  function add(path) {
    var lookup;
    try {
      lookup = FS.lookupPath(path, { follow: false });
    } catch (e) {
      copy.push({ path: path, entry: null });
      return;
    }
    var stat = FS.stat(path);
    if (FS.isDir(stat.mode)) {
      copy.push({ path: path, entry: { timestamp: stat.mtime, mode: stat.mode } });
      // A directory renamed into place brings its contents along.
      FS.readdir(path).forEach(function (name) {
        if (name !== '.' && name !== '..') add(PATH.join2(path, name));
      });
    } else if (FS.isFile(stat.mode)) {
      var bytes = MEMFS.getFileDataAsTypedArray(lookup.node);
      copy.push({ path: path, entry: { timestamp: stat.mtime, mode: stat.mode, contents: new Uint8Array(bytes) } });
    }
  }
  paths.forEach(add);
  return copy;
}

function pbWriteBack() {
  pbWriteScheduled = false;
  var copy = pbTakeCopy();
  if (!copy.length) return;
  if (pbWriting) {
    pbPending = (pbPending || []).concat(copy);  // later records of a path win: they come last
    return;
  }
  pbStore(copy);
}

function pbStore(copy) {
  pbWriting = true;
  IDBFS.getDB(PB_DATA_DIR, function (err, db) {
    if (err) return pbStored(copy, err);
    var tx;
    try {
      tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    } catch (e) {
      return pbStored(copy, e);
    }
    var store = tx.objectStore(IDBFS.DB_STORE_NAME);
    copy.forEach(function (item) {
      if (item.entry) {
        store.put(item.entry, item.path);
      } else {
        store.delete(item.path);
        store.delete(IDBKeyRange.bound(item.path + '/', item.path + '/\uffff'));
      }
    });
    // Asked to commit now rather than when this task ends: a page that is going away may not get
    // another turn.
    if (tx.commit) tx.commit();
    tx.oncomplete = function () { pbStored(copy, null); };
    tx.onerror = function (e) { e.preventDefault(); pbStored(copy, tx.error || 'write failed'); };
    tx.onabort = function () { pbStored(copy, tx.error || 'write aborted'); };
  });
}

function pbStored(copy, err) {
  if (!pbWriting) return;  // onerror and onabort both report one failure
  pbWriting = false;
  if (err) {
    // The files stay as they are in memory; they are tried again with the next write.
    console.error('pitchburst: the saved game could not be written to this browser\'s storage (' + err + ')');
    copy.forEach(function (item) { pbDirty[item.path] = true; });
  }
  if (Module['pbOnSaved']) Module['pbOnSaved'](err ? String(err) : null);
  if (pbPending) {
    var next = pbPending;
    pbPending = null;
    pbStore(next);
  }
}

// Whether every change has reached the database (the browser test waits for it before a reload).
Module['pbSaved'] = function () {
  return !pbWriting && !pbWriteScheduled && !pbPending && Object.keys(pbDirty).length === 0;
};

// A page being hidden may be closed without another word (phones end background tabs): the run of
// the scene so far is written, and everything changed goes to the database at once. The browser
// usually lets that transaction finish even as the page goes.
function pbLeaving() {
  if (Module['calledRun'] && Module['_pb_web_keep']) Module['_pb_web_keep']();
  pbWriteBack();
}
addEventListener('pagehide', pbLeaving);
addEventListener('visibilitychange', function () { if (document.visibilityState === 'hidden') pbLeaving(); });
