"""The thirty courses in order of play: the sections of each, their speeds, the countdown before it
is fitted to the solution, and what the level is remembered by."""
from courses import sec
S = sec
LEVELS = []
def L(index, role, handler, number, league, time, sections, **kw):
    LEVELS.append(dict(index=index, role=role, handler=handler, number=number, league=league, time=time, sections=sections, **kw))

# Amateur league: short and forgiving.
L(4, 'amateur_level_2', 'gol_ses_lvl2', 2, 'amateur', 40, [S('run_strip'), S('gap'), S('run_strip'), S('slider_crossing', speed=1.0), S('low_wall'), S('run_strip')],
  title='Amateur level 2', note='a gap, a sliding crossing and a low wall', keeper_period=3.9)
L(5, 'amateur_level_3', 'gol_ses_lvl3', 3, 'amateur', 40, [S('run_strip'), S('low_wall'), S('gap'), S('walkers', speed=1.5), S('ferry', speed=1.0), S('launch_track', launchers=[('top_firlatma_lvl3', 1.6, 5, 6)]), S('run_strip')],
  title='Amateur level 3', note='a wall, a gap, two walking opponents, a ferry and a launcher', keeper_period=3.6)
L(6, 'amateur_level_4', 'gol_ses_lvl4', 4, 'amateur', 42, [S('run_strip'), S('gap'), S('runners', period=3.5), S('slider_crossing', speed=1.3), S('sliding_wall', speed=3, defender=True), S('launch_track', launchers=[('top_fırlatma', -1.6, 5.5, 6)]), S('run_strip')],
  title='Amateur level 4', note='running opponents, a crossing, a sliding bar and a launcher', keeper_period=3.4)
L(7, 'amateur_level_5', 'gol_ses_lvl5', 5, 'amateur', 45, [S('run_strip'), S('low_wall'), S('rope_passage', speed=25), S('gap'), S('walkers', speed=1.8), S('propeller', speed=60), S('run_strip')],
  title='Amateur level 5', note='three low ropes, a gap, walkers and a propeller', keeper_period=3.2)
L(8, 'amateur_level_6', 'gol_ses_lvl6', 6, 'amateur', 55, [S('run_strip'), S('gap_wide'), S('swings', speed=30), S('slider_crossing', speed=1.5), S('walkers', speed=2), S('sliding_wall', speed=3.5), S('rope_passage', speed=30), S('windmill'), S('run_strip')],
  title='Amateur level 6', note='the amateur final: swings, a crossing, walkers, a bar, ropes and a windmill', keeper_period=3.0, next_scene=9)

# League 1: longer, faster, the keeper on its rail.
L(11, 'league1_level_1', 'gol_ses_lig1_lvl1', 7, 'league1', 40, [S('run_strip'), S('gap'), S('slider_crossing', speed=1.8), S('walkers', speed=2.2), S('low_wall'), S('propeller', speed=80), S('run_strip')],
  title='League 1 level 1', note='a gap, a crossing, walkers, a wall and a propeller', racer=('hareket', 'D'))
L(12, 'league1_level_2', 'gol_lig1_lvl2', 8, 'league1', 42, [S('run_strip'), S('low_wall'), S('launch_track', launchers=[('top_firlatma_2', 1.6, 5, 4), ('topatis_4', -1.6, 6, 8)]), S('gap_wide'), S('runners', period=3), S('ferry', speed=1.5), S('sliding_wall', speed=4), S('run_strip')],
  title='League 1 level 2', note='a launcher battery, a wide gap, running opponents, a ferry and a bar')
L(13, 'league1_level_3', 'gol_lig1_lvl3', 9, 'league1', 44, [S('run_strip'), S('gap'), S('rope_passage', speed=35), S('walkers', speed=2.4), S('swings', speed=35), S('run_strip')],
  title='League 1 level 3', note='ropes, walkers and swings')
L(14, 'league1_level_4', 'gol_lig1_lvl4', 10, 'league1', 40, [S('run_strip'), S('run_strip'), S('crossing_ball', speed=300), S('gap'), S('slider_crossing', speed=2), S('windmill'), S('runners', period=2.8), S('low_wall'), S('run_strip')],
  title='League 1 level 4', note='a crossing ball, a gap, a crossing, a windmill and runners', offset=(11.39, -9.1407, 0.0))
L(15, 'league1_level_5', 'gol_lig1_lvl5', 11, 'league1', 46, [S('run_strip'), S('gap_wide'), S('propeller', speed=100), S('walkers', speed=2.6), S('rope_passage', speed=40), S('sliding_wall', speed=4.5), S('ferry', speed=1.8), S('run_strip')],
  title='League 1 level 5', note='a wide gap, a propeller, walkers, ropes, a bar and a ferry')
L(16, 'league1_level_6', 'gol_lig1_lvl6', 12, 'league1', 52, [S('run_strip'), S('gap'), S('swings', speed=40), S('launch_track', launchers=[('top_firlatma3', 1.5, 5.5, 4), ('top_firlatma_4', -1.5, 6, 8)]), S('slider_crossing', speed=2.2), S('walkers', speed=2.8), S('rope_passage', speed=40), S('propeller', speed=110), S('gap_wide'), S('run_strip')],
  title='League 1 level 6', note='the league final: swings, launchers, a crossing, walkers, ropes, a propeller and a wide gap', next_scene=17)

# Professional league: three seasons, longer and denser still.
def pro(index, role, handler, number, time, sections, **kw):
    L(index, role, handler, number, 'pro', time, sections, title=role.replace('_', ' ').capitalize().replace('level', 'level'), **kw)

pro(22, 'season1_level_1', 'gol_szn1_lvl1', 13, 42, [S('run_strip'), S('gap'), S('walkers', speed=2.6), S('slider_crossing', speed=2.2), S('sliding_wall', speed=4.5), S('propeller', speed=100), S('low_wall'), S('run_strip')], note='walkers, a crossing, a bar, a propeller and a wall', racer=('hareket2', 'A'))
pro(23, 'season1_level_2', 'gol_szn1_lvl2', 14, 44, [S('run_strip'), S('rope_passage', speed=40), S('gap_wide'), S('runners', period=2.6), S('ferry', speed=2), S('windmill'), S('run_strip')], note='ropes, a wide gap, runners, a ferry and a windmill')
pro(24, 'season1_level_3', 'gol_szn1_lvl3', 15, 46, [S('run_strip'), S('gap'), S('swings', speed=40), S('walkers', speed=2.8), S('launch_track', launchers=[('top_firlatma_5', 1.5, 5.5, 6)]), S('slider_crossing', speed=2.4), S('low_wall'), S('run_strip')], note='swings, walkers, a launcher, a crossing and a wall')
pro(25, 'season1_level_4', 'gol_szn1_lvl4', 16, 46, [S('run_strip'), S('low_wall'), S('propeller', speed=110), S('rope_passage', speed=45), S('walkers', speed=3), S('gap_wide'), S('sliding_wall', speed=5), S('run_strip')], note='a propeller, ropes, walkers, a wide gap and a bar')
pro(26, 'season1_level_5', 'gol_szn1_lvl5', 17, 48, [S('run_strip'), S('gap'), S('runners', period=2.4), S('swings', speed=45), S('ferry', speed=2.2), S('windmill'), S('slider_crossing', speed=2.5), S('low_wall'), S('run_strip')], note='runners, swings, a ferry, a windmill, a crossing and a wall')
pro(27, 'season1_level_6', 'gol_szn1_lvl6', 18, 54, [S('run_strip'), S('gap_wide'), S('walkers', speed=3), S('rope_passage', speed=45), S('launch_track', launchers=[('top_firlatma6', 1.5, 5.5, 6)]), S('swings', speed=45), S('propeller', speed=120), S('sliding_wall', speed=5), S('gap'), S('run_strip')], note='the season final')

pro(29, 'season2_level_1', 'gol_szn2_lvl1', 19, 44, [S('run_strip'), S('gap'), S('slider_crossing', speed=2.6), S('runners', period=2.4), S('low_wall'), S('propeller', speed=120), S('walkers', speed=3), S('run_strip')], note='a crossing, runners, a wall, a propeller and walkers')
pro(30, 'season2_level_2', 'gol_szn2_lvl2', 20, 46, [S('run_strip'), S('rope_passage', speed=50), S('gap_wide'), S('ferry', speed=2.4), S('walkers', speed=3.2), S('sliding_wall', speed=5.5), S('run_strip')], note='ropes, a wide gap, a ferry, walkers and a bar')
pro(31, 'season2_level_3', 'gol_szn2_lvl3', 21, 48, [S('run_strip'), S('gap'), S('swings', speed=50), S('windmill'), S('slider_crossing', speed=2.8), S('runners', period=2.2), S('low_wall'), S('run_strip')], note='swings, a windmill, a crossing, runners and a wall')
pro(32, 'season2_level_4', 'gol_szn2_lvl4', 22, 48, [S('run_strip'), S('low_wall'), S('walkers', speed=3.4), S('propeller', speed=130), S('rope_passage', speed=50), S('gap_wide'), S('ferry', speed=2.6), S('run_strip')], note='walkers, a propeller, ropes, a wide gap and a ferry')
pro(33, 'season2_level_5', 'gol_szn2_lvl5', 23, 50, [S('run_strip'), S('gap'), S('runners', period=2.2), S('swings', speed=50), S('sliding_wall', speed=6), S('slider_crossing', speed=3), S('walkers', speed=3.4), S('low_wall'), S('run_strip')], note='runners, swings, a bar, a crossing, walkers and a wall')
pro(34, 'season2_level_6', 'gol_szn2_lvl6', 24, 56, [S('run_strip'), S('gap_wide'), S('rope_passage', speed=55), S('walkers', speed=3.5), S('swings', speed=55), S('propeller', speed=140), S('windmill'), S('sliding_wall', speed=6), S('gap'), S('run_strip')], note='the season final')

pro(36, 'season3_level_1', 'gol_szn3_lvl1', 25, 46, [S('run_strip'), S('gap'), S('walkers', speed=3.6), S('slider_crossing', speed=3), S('rope_passage', speed=55), S('low_wall'), S('runners', period=2), S('run_strip')], note='walkers, a crossing, ropes, a wall and runners')
pro(37, 'season3_level_2', 'gol_szn3_lvl2', 26, 48, [S('run_strip'), S('low_wall'), S('swings', speed=55), S('gap_wide'), S('ferry', speed=2.8), S('propeller', speed=150), S('walkers', speed=3.6), S('run_strip')], note='swings, a wide gap, a ferry, a propeller and walkers')
pro(38, 'season3_level_3', 'gol_szn3_lvl3', 27, 50, [S('run_strip'), S('gap'), S('runners', period=2), S('rope_passage', speed=60), S('sliding_wall', speed=6.5), S('windmill'), S('slider_crossing', speed=3.2), S('run_strip')], note='runners, ropes, a bar, a windmill and a crossing')
pro(39, 'season3_level_4', 'gol_szn3_lvl4', 28, 50, [S('run_strip'), S('low_wall'), S('walkers', speed=3.8), S('swings', speed=60), S('gap_wide'), S('propeller', speed=160), S('ferry', speed=3), S('run_strip')], note='walkers, swings, a wide gap, a propeller and a ferry')
pro(40, 'season3_level_5', 'gol_szn3_lvl5', 29, 52, [S('run_strip'), S('gap'), S('rope_passage', speed=60), S('runners', period=1.9), S('slider_crossing', speed=3.4), S('swings', speed=60), S('walkers', speed=4), S('low_wall'), S('run_strip')], note='ropes, runners, a crossing, swings, walkers and a wall')
pro(41, 'season3_level_6', 'gol_szn3_lvl6', 30, 60, [S('run_strip'), S('gap_wide'), S('walkers', speed=4), S('rope_passage', speed=65), S('swings', speed=65), S('propeller', speed=170), S('windmill'), S('sliding_wall', speed=7), S('slider_crossing', speed=3.5), S('gap'), S('run_strip')], note='the grand final', next_scene=47, boss=True)
