#!/usr/bin/env python3
"""Rebuilds and solves the given levels (build indices), or all of them: python3 solve.py 4 29"""
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import courses, course_table

want = [int(a) for a in sys.argv[1:]]
failed = False
for level in course_table.LEVELS:
    if want and level['index'] not in want:
        continue
    result = courses.solve(level, seeds=int(os.environ.get('SEEDS', '16')))
    if not result:
        print('FAIL', level['index'])
        failed = True
        continue
    print('OK', level['index'], result[2])
sys.exit(1 if failed else 0)
