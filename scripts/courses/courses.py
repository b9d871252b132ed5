#!/usr/bin/env python3
"""Builds the course scenes from the table of sections in course_table.py and searches for each
level's input script: jumps timed where the runner really is, the hazards' start positions drawn
until the run goes through, the shot in the middle of the widest window the keeper leaves, and every
event moved by the player's slack before a solution is kept. Needs a release build."""
import json, os, random, subprocess

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
WORK = os.environ.get('COURSES_WORK', '/tmp/pitchburst-courses')
os.makedirs(WORK, exist_ok=True)
SCENES = ROOT + '/assets/scenes'
SCRIPTS = ROOT + '/assets/scripts'
SIM = ROOT + '/build/release/pitchburst-sim'

LEN = {'run_strip': 10, 'gap': 10, 'gap_wide': 11, 'low_wall': 8, 'sliding_wall': 8, 'slider_crossing': 14,
       'ferry': 12, 'walkers': 12, 'runners': 12, 'rope_passage': 38, 'swings': 36, 'windmill': 10,
       'propeller': 10, 'crossing_ball': 10, 'launch_track': 12}
# Where a jump is due, local z of the obstacle and the kind of jump.
JUMPS = {'gap': [(3.4, 'edge')], 'gap_wide': [(2.9, 'edge')], 'low_wall': [(4, 'over')], 'sliding_wall': [(4, 'over')],
         'rope_passage': [(6, 'over'), (19, 'over'), (32, 'over')], 'swings': [(5, 'over'), (18, 'over'), (31, 'over')],
         'crossing_ball': [(5, 'over')]}
PHASED = {'walkers', 'runners', 'windmill', 'propeller', 'launch_track', 'slider_crossing', 'ferry'}

LEAGUES = {
    'amateur': dict(sky='#8fd3ff', under='#5d4037', grass='#3f9b42', crowd=['#e53935', '#fdd835', '#1e88e5'],
                    shirt='#d32f2f', shorts='#ffffff', keeper='#fdd835', runner='runner'),
    'league1': dict(sky='#f6b26b', under='#4e342e', grass='#2e7d32', crowd=['#ffffff', '#1565c0', '#ffffff'],
                    shirt='#1565c0', shorts='#ffffff', keeper='#43a047', runner='runner'),
    'pro': dict(sky='#1a2340', under='#263238', grass='#1b5e20', crowd=['#ffd600', '#212121', '#ffd600'],
                shirt='#212121', shorts='#ffd600', keeper='#ff6d00', runner='runner_pro'),
}


def figure_colours(lg):
    return {'@Shirt': {'render': {'color': lg['shirt']}}, '@ArmLeft': {'render': {'color': lg['shirt']}},
            '@ArmRight': {'render': {'color': lg['shirt']}}, '@Shorts': {'render': {'color': lg['shorts']}}}


def sec(kind, **kw):
    return dict(kind=kind, **kw)


def build(level, rng):
    lg = LEAGUES[level['league']]
    ox, oy, oz = level.get('offset', (0, 0, 0))
    objs = []
    z = 0.0
    jumps = []
    last_jump = -100.0
    sections = []
    for s in level['sections']:
        js = JUMPS.get(s['kind'], [])
        zz = sum(LEN[x['kind']] for x in sections)
        if js and zz + js[0][0] - last_jump < 15:
            sections.append(sec('run_strip'))
            zz += 10
        sections.append(s)
        if js: last_jump = zz + js[-1][0]
    level['built_sections'] = sections
    for i, s in enumerate(sections):
        kind = s['kind']
        name = s.get('name', '%s%d' % (''.join(w.capitalize() for w in kind.split('_')), i + 1))
        use = {'name': name, 'prefab': kind, 'position': [ox, oy, oz + z]}
        ov = {}
        sp = s.get('speed')
        if kind == 'slider_crossing':
            sp = sp or 1.5
            ov['@Plat1'] = {'position': [rng.uniform(-1.5, 1.5), -0.25, 4.5], 'components': [{'type': 'platform_2', 'fields': {'platform_hiz': sp}}]}
            ov['@Plat2'] = {'position': [rng.uniform(-1.5, 1.5), -0.25, 9.5], 'components': [{'type': 'platform_2', 'fields': {'platform_hiz': -sp}}]}
        elif kind == 'ferry':
            sp = sp or 1.2
            ov['@Deck'] = {'position': [rng.uniform(-1.4, 1.4), -0.25, 6], 'components': [{'type': 'dönmeplatform', 'fields': {'platform_hiz': sp}}]}
        elif kind == 'sliding_wall' and sp:
            ov['@Bar'] = {'components': [{'type': 'platform1', 'fields': {'platform_hiz': sp}}]}
        if kind == 'sliding_wall' and s.get('defender'):
            # a defender stands at the bar's far stop and flinches each time the bar reaches him
            ov['@StopRight'] = {'animator': {}, 'components': [{'type': 'engel1', 'fields': {'anim': '@StopRight'}}],
                                'children': [{'name': '@Defender', 'prefab': 'footballer', 'position': [0.45, 0.37, 0],
                                              'overrides': figure_colours(lg)}]}
        elif kind == 'walkers':
            sp = sp or 2
            ov['@Walker1'] = {'position': [rng.uniform(-3.3, 3.3), 0.96, 4], 'components': [{'type': 'oyuncu_hareket_engel', 'fields': {'oyuncu_hiz': sp}}]}
            ov['@Walker2'] = {'position': [rng.uniform(-3.3, 3.3), 0.96, 8], 'components': [{'type': 'oyuncu_1', 'fields': {'oyuncu_hiz': -sp}}]}
        elif kind == 'runners':
            # the sway has no phase of its own: a period drawn near the table's sets where the runners are
            per = s.get('period', 3)
            ov['@Runner1'] = {'position': [rng.uniform(-0.5, 0.5), 0.96, 4],
                              'animator': {'sway': {'period': round(per * rng.uniform(0.85, 1.15), 2)}}}
            ov['@Runner2'] = {'position': [rng.uniform(-0.5, 0.5), 0.96, 8],
                              'animator': {'sway': {'period': round(per * rng.uniform(0.7, 0.95), 2)}}}
        elif kind == 'rope_passage' and sp:
            ov['@Rope'] = {'components': [{'type': 'ip_hareket', 'fields': {'platform_hiz': sp}}]}
        elif kind == 'swings' and sp:
            ov['@Seat'] = {'components': [{'type': 'salincak', 'fields': {'platform_hiz': sp}}]}
        elif kind == 'propeller':
            ov['@Blade'] = {'rotation': [0, 0, rng.uniform(0, 180)], 'components': [{'type': 'dönme_engel', 'fields': {'dönme_hiz': sp or 90}}]}
        elif kind == 'windmill':
            ov['@Mill'] = {'rotation': [0, 0, rng.uniform(0, 180)]}
        elif kind == 'crossing_ball' and sp:
            ov['@Ball'] = {'components': [{'type': 'top', 'fields': {'atıs_hiz': sp}}]}
        # team colours of the figures
        if kind in ('walkers', 'runners'):
            for w in ('Walker1', 'Walker2') if kind == 'walkers' else ('Runner1', 'Runner2'):
                for part, col in (('Shirt', lg['shirt']), ('ArmLeft', lg['shirt']), ('ArmRight', lg['shirt']), ('Shorts', lg['shorts'])):
                    ov['@%sFigure%s' % (w, part)] = {'render': {'color': col}}
        if lg['grass'] != '#3f9b42':
            for floor in ('@Floor', '@Before', '@After'):
                if kind != 'launch_track' and floor in json.dumps(json.load(open('%s/prefabs/%s.json' % (SCENES, kind)))):
                    ov[floor] = {'render': {'color': lg['grass']}}
        if ov: use['overrides'] = ov
        objs.append(use)
        for jz, how in JUMPS.get(kind, []):
            jumps.append((z + jz, how))
        for k, launch in enumerate(s.get('launchers', [])):
            cls, lx, ly, lz = launch
            reset = LAUNCH_RESET[cls]
            objs.append({'name': '%sLauncher%d' % (name, k + 1), 'prefab': 'launcher',
                         'position': [ox + lx - reset[0], oy + ly - reset[1], oz + z + lz - reset[2]],
                         'overrides': {'@Ball': {'position': list(reset), 'components': [{'type': cls}]}}})
        z += LEN[kind]
    course = z
    # the run-in to the goal
    for k in range(2):
        objs.append({'name': 'GoalStrip%d' % (k + 1), 'prefab': 'run_strip', 'position': [ox, oy, oz + z + 10 * k],
                     **({'overrides': {'@Floor': {'render': {'color': lg['grass']}}}} if lg['grass'] != '#3f9b42' else {})})
    zone, ball, goal = z + 4, z + 7, z + 14.5
    total = z + 20
    bx = level.get('shot_x', 1.8)
    runner_ov = {'ShotBall': {'position': [bx, 0.35, ball]}, 'FollowCamera': {'camera': {'background': lg['sky']}}}
    objs.insert(0, {'name': 'RunnerSet', 'prefab': lg['runner'], 'position': [ox, oy, oz], 'overrides': runner_ov})
    objs.append({'name': 'BitmeZemini', 'position': [ox, oy - 6, oz + total / 2],
                 'collider': {'shape': 'box', 'size': [80, 1, total + 80]},
                 'render': {'shape': 'box', 'size': [80, 1, total + 80], 'color': lg['under']},
                 'components': [{'type': 'bitme', 'fields': {'düdük': 'Düdük', 'antrenman_basarisiz': 'antrenman_basarisiz',
                                                             'pause': 'PauseButton', 'play': 'PlayButton'}}]})
    objs.append({'name': 'ShotZone', 'prefab': 'shot_zone', 'position': [ox, oy + 1.5, oz + zone],
                 'overrides': {'ShotCamera': {'camera': {'background': lg['sky']}}}})
    handler = {'type': level['handler'], 'fields': {
        'skor_text': 'para_text', 'zaman': 'zaman', 'nesne': 'GoalArea', 'tekrar_oyna_bt': 'tekrar_oyna_bt',
        'shoot': 'sut_bt', 'kaleci': 'Kaleci', 'levelnumber': level['number'], 'goal': 'GolKutlama'}}
    goal_ov = {'GoalTrigger': {'components': [handler]}}
    for part in ('Shirt', 'ArmLeft', 'ArmRight'):
        goal_ov['KaleciFigur' + part] = {'render': {'color': lg['keeper']}}
    if level['league'] == 'amateur':
        goal_ov['Kaleci'] = {'animator': {'sway': {'axis': [1, 0, 0], 'distance': 2.3, 'period': level.get('keeper_period', 3.68)}}}
    else:
        goal_ov['Kaleci'] = {'components': [{'type': 'kaleci_2', 'fields': {'kaleci': 'Kaleci', 'anim': 'Kaleci'}}]}
    objs.append({'name': 'GoalArea', 'prefab': 'goal_area', 'position': [ox, oy, oz + goal], 'overrides': goal_ov})
    # the look of the league: flags and stands along the course
    for k in range(int(total // 30) + 1):
        objs.append({'name': 'Flags%d' % (k + 1), 'prefab': 'flags', 'position': [ox, oy - 0.5, oz + 5 + 30 * k]})
    for side, sx in (('L', -9.5), ('R', 9.5)):
        for k in range(int(total // 30) + 1):
            st = {'name': 'Stand%s%d' % (side, k + 1), 'prefab': 'stand', 'position': [ox + sx, oy - 3, oz + 15 + 30 * k]}
            if side == 'L': st['rotation'] = [0, 180, 0]
            st['overrides'] = {'@Crowd1': {'render': {'color': lg['crowd'][0]}}, '@Crowd2': {'render': {'color': lg['crowd'][1]}},
                               '@Crowd3': {'render': {'color': lg['crowd'][2]}}}
            objs.append(st)
    if level.get('racer'):
        cls, key = level['racer']
        objs.append({'name': 'RaceLane', 'position': [ox - 6.3, oy - 0.05, oz + total / 2],
                     'render': {'shape': 'box', 'size': [1.2, 0.1, total], 'color': '#c0713a'}})
        objs.append({'name': 'Yarisci', 'position': [ox - 6.3, oy + 0.92, oz + 2], 'animator': {},
                     'components': [{'type': cls, 'fields': {'anim': 'Yarisci'}}],
                     'children': [{'name': 'YarisciFigur', 'prefab': 'footballer', 'overrides': figure_colours(lg)}]})
    if level.get('boss'):
        objs.append({'name': 'BuyukFinal', 'tag': 'engel', 'position': [ox, oy + 1.44, oz + course - 4], 'scale': [1.5, 1.5, 1.5],
                     'collider': {'shape': 'box', 'size': [0.7, 1.8, 0.5]}, 'body': {'kind': 'kinematic'},
                     'animator': {'enabled': False, 'sway': {'axis': [1, 0, 0], 'distance': 2.2, 'period': 2.6}},
                     'components': [{'type': 'büyükfinal', 'fields': {'anim': 'BuyukFinal'}}],
                     'children': [{'name': 'BuyukFinalFigur', 'prefab': 'footballer', 'overrides': figure_colours(lg)}]})
    objs.extend(level.get('extra', []))
    hud = {'name': 'HUD', 'prefab': 'level_hud', 'overrides': {'zaman': {'components': [{'type': 'zamanlayici', 'fields': {'verilen': level['time']}}]}}}
    objs.append(hud)
    panels = {'name': 'Panels', 'prefab': 'level_panels'}
    # the way out: replay the same level, return to the league's select
    pov = {}
    n = (level['number'] - 1) % 6 + 1
    if lg['runner'] == 'runner_pro':
        pov['devam_et'] = {'button': {'on_click': ['Runner.can_düsme2.devam']}}
    if level['league'] == 'pro':
        season = 'sezon%d' % ((level['number'] - 13) // 6 + 1)
        pov['LevelNav'] = {'components': [{'type': season}, {'type': 'pro_lig', 'fields': {'reklamend1': 'OyunBanner'}}]}
        replay, menu = 'LevelNav.%s.level_%d' % (season, n), 'LevelNav.pro_lig.%s' % season
    else:
        pov['LevelNav'] = {'components': [{'type': 'amatör_lig_level'}]}
        replay = 'LevelNav.amatör_lig_level.' + ('level_%d' % n if level['league'] == 'amateur' else 'lig1_lvl%d' % n)
        menu = 'LevelNav.pause_play.turnhe_1ligmenu' if level['league'] == 'league1' else None
    for b in ('tekrar_oyna_bt', 'antrenman_tekrar_bt'):
        pov[b] = {'button': {'on_click': [replay]}}
    if menu:
        for b in ('TurnMenuButton', 'antrenman_menu_bt', 'yanma_menu_bt', 'tamam_menu_bt'):
            pov[b] = {'button': {'on_click': [menu]}}
    if pov: panels['overrides'] = pov
    objs.append(panels)
    scene = {'name': level['role'], 'objects': objs}
    return scene, jumps, course, (zone, ball, goal)


LAUNCH_RESET = {
    'top_fırlatma': (4.09218, -7.535168, 23.24), 'top_firlatma_2': (4.09218, -7.535168, 33),
    'topatis_4': (4.093418, -7.535168, 34.35467), 'top_firlatma3': (4.093418, -7.535168, 46.29466),
    'top_firlatma_4': (4.99, -7.23, 52.66), 'top_firlatma_5': (4.99, -8.35, 72.6),
    'top_firlatma6': (4.99, -8.35, 104.73), 'top_firlatma_lvl3': (0.789, 0.712, -0.076)}


def write_scene(level, scene):
    path = '%s/%02d_%s.json' % (SCENES, level['index'], level['role'])
    with open(path, 'w') as f:
        f.write(dumps(scene))
    return path


def dumps(scene):
    lines = ['{', '  "name": %s,' % json.dumps(scene['name'], ensure_ascii=False), '  "objects": [']
    objs = [json.dumps(o, ensure_ascii=False) for o in scene['objects']]
    lines.append(',\n'.join('    ' + o for o in objs))
    lines += ['  ]', '}', '']
    return '\n'.join(lines)


def run(args):
    out = subprocess.run([SIM] + args, capture_output=True, text=True)
    return out.returncode, out.stdout + out.stderr


def summary(text):
    s = {'objects': {}, 'prefs': {}}
    for line in text.splitlines():
        if line.startswith('scene: '): s['scene'] = line[7:]
        elif line.startswith('time_scale: '): s['time_scale'] = line[12:]
        elif line.startswith('outcome: '): s['outcome'] = line[9:]
        elif line.startswith('pref '):
            k, v = line[5:].split('=')
            s['prefs'][k] = int(v)
        elif line.startswith('object '):
            w = line.split()
            s['objects'][w[1]] = (w[2] == 'active=1', line)
    return s


def script_text(events):
    return ''.join('%.2f %s\n' % (t, e) for t, e in sorted(events, key=lambda x: x[0]))


def play(level, events, shift=0.0, path=None):
    path = path or '%s/try%02d.txt' % (WORK, level['index'])
    with open(path, 'w') as f:
        f.write(script_text([(max(0.0, t + shift), e) for t, e in events]))
    rc, out = run(['--scene', str(level['index']), '--script', path, '--until-outcome', '--quiet', '--duration', '200'])
    return summary(out)


def completed(level, s):
    if s.get('prefs', {}).get('leveldone') != level['number']: return False
    if level.get('next_scene'):
        return s.get('scene', '').startswith('%d ' % level['next_scene'])
    return s.get('time_scale') == '0' and s['objects'].get('tekrar_oyna_bt', (False,))[0]


def solve(level, seeds=40, verbose=True):
    return solve_best(level, seeds)


def solve_one(level, seed, verbose=True):
    slack = 0.05 if level['league'] != 'pro' else 0.033
    rng = random.Random(level['index'] * 1000 + seed)
    scene, jumps, course, (zone, ball, goal) = build(level, rng)
    write_scene(level, scene)
    d = level.get('start', 0.0)
    ev = adaptive_events(level, jumps, d)
    if ev is None:
        if verbose: print('  seed %d: runner stuck' % seed)
        return None
    th = time_reaching(level, ev, zone - 0.6, ev[-1][0])
    if th is None:
        if verbose: print('  seed %d: no hand-over' % seed)
        return None
    probe = play(level, ev + [(th + 8, 'end')])
    sb = probe['objects'].get('ShotBall', (False, ''))[0]
    if not sb:
        if verbose: print('  seed %d: no hand-over (%s) %s' % (seed, probe.get('outcome'), probe['objects'].get('Runner', ('', ''))[1][-30:]))
        return None
    good = []
    grid = [round(th + 0.3 + 0.05 * k, 2) for k in range(90)]
    for c in grid:
        s = play(level, ev + [(c, 'click sut_bt'), (c + 6, 'end')])
        good.append(completed(level, s))
    best, cur, start = (0, 0), 0, 0
    for i, g in enumerate(good + [False]):
        if g:
            if cur == 0: start = i
            cur += 1
        else:
            if cur > best[1]: best = (start, cur)
            cur = 0
    if best[1] < 4:
        if verbose: print('  seed %d: no shot window' % seed)
        return None
    c = grid[best[0] + best[1] // 2]
    events = ev + [(c, 'click sut_bt'), (c + 6, 'end')]
    ok = all(completed(level, play(level, events, sh)) for sh in (0, -slack, slack))
    if not ok:
        if verbose: print('  seed %d: shifted runs fail' % seed)
        return None
    return scene, events, dict(seed=seed, course=course, click=c, window=best[1] * 0.05)
    return None


def write_solution(level, events, info):
    lines = ['# %s (scene %d): %s' % (level['title'], level['index'], level['note']),
             '# Forward from the start; each jump clears the obstacle it is timed for; the shot leaves in the middle',
             '# of a %.2f s window in which the keeper is away from the ball.' % info['window']]
    path = '%s/level%02d_complete.txt' % (SCRIPTS, level['index'])
    open(path, 'w').write('\n'.join(lines) + '\n' + script_text(events))


def runner_at(level, events, t):
    path = '%s/pre%02d.txt' % (WORK, level['index'])
    with open(path, 'w') as f:
        f.write(script_text(events))
    rc, out = run(['--scene', str(level['index']), '--script', path, '--duration', '%.4f' % t, '--quiet'])
    s = summary(out)
    r = s['objects'].get('Runner')
    if not r or not r[0]: return None
    pos = r[1].split('position=(')[1].split(')')[0].split(',')
    return float(pos[2]) - level.get('offset', (0, 0, 0))[2]


def time_reaching(level, events, z, lo, hi=None):
    hi = hi or lo + 20
    zl = runner_at(level, events, hi)
    if zl is not None and zl < z: return None
    for _ in range(12):
        mid = (lo + hi) / 2
        zm = runner_at(level, events, mid)
        if zm is None or zm >= z: hi = mid
        else: lo = mid
    return hi


def adaptive_events(level, jumps, d):
    ev = [(d, 'press ForwardButton')]
    t_prev = d
    for zj, how in jumps:
        if how == 'edge':
            t = time_reaching(level, ev, zj - 0.45, t_prev)
        else:
            t5 = time_reaching(level, ev, zj - 6, t_prev)
            if t5 is None: return None
            z5, z6 = runner_at(level, ev, t5), runner_at(level, ev, t5 + 0.1)
            v = max((z6 - z5) / 0.1, 2.0)
            t = time_reaching(level, ev, zj - v * level.get('lead', 0.57), t_prev)
        if t is None: return None
        t = round(t + 0.005, 2)
        ev.append((t, 'tap Space'))
        t_prev = t
    return ev


TIME_FACTOR = {'amateur': 1.9, 'league1': 1.6, 'pro': 1.35}


def level_line(level):
    rc, out = run(['--levels'])
    for line in out.splitlines():
        if line.startswith('%d ' % level['index']):
            return line
    return ''


def solve_best(level, seeds=16, enough=5):
    best = None
    found = 0
    for seed in range(seeds):
        r = solve_one(level, seed)
        if not r: continue
        scene, events, info = r
        write_solution(level, events, info)
        line = level_line(level)
        if 'completed' not in line: continue
        hits = int(line.split()[7])
        found += 1
        key = (hits, -info['window'])
        if best is None or key < best[0]:
            best = (key, seed, scene, events, info)
        if hits == 0 or found >= enough: break
    if not best: return None
    key, seed, scene, events, info = best
    # the countdown: what the solution needs, with the league's margin
    need = info['click'] + 0.6
    factor = TIME_FACTOR[level['league']] - (0.05 * (level['number'] - 13) / 6 if level['league'] == 'pro' else 0)
    level['time'] = int(max(round(need * factor), need + 7))
    rng = random.Random(level['index'] * 1000 + seed)
    scene, _, _, _ = build(level, rng)
    write_scene(level, scene)
    write_solution(level, events, info)
    info['hits'] = key[0]
    info['time'] = level['time']
    return scene, events, info


def rebuild(level, seed, time):
    level['time'] = time
    scene, _, _, _ = build(level, random.Random(level['index'] * 1000 + seed))
    write_scene(level, scene)
