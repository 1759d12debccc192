"""The harness itself: whatever order a test ends things in, no process of a terminal it
started outlives it."""

import os
import shutil
import unittest

import tmux_harness as h


class NoProcessLeftTest(unittest.TestCase):
    def started(self, s: h.Session) -> list[tuple[int, int]]:
        s.wait_for_text(" Directory X:\\FILES\\ ")
        processes = h.process_tree(int(s.display("#{pid}")))
        processes += h.process_tree(int(s.display("#{pane_pid}")))
        self.assertGreaterEqual(len(processes), 3, "the server, the pane's shell, the program")
        return processes

    def assert_gone(self, processes: list[tuple[int, int]]) -> None:
        self.assertEqual([p for p in processes if h.process_start(p[0]) == p[1]], [])

    def test_a_session_whose_directory_went_first_is_ended(self):
        # The socket lies in the removed directory: tmux can no longer be asked to end.
        with h.XpDir() as xp:
            s = h.Session(xp)
            processes = self.started(s)
            shutil.rmtree(xp.work)
            s.close()
            self.assert_gone(processes)

    def test_a_session_still_open_when_its_xp_directory_is_removed_is_ended(self):
        with h.XpDir() as xp:
            s = h.Session(xp)
            processes = self.started(s)
        self.assert_gone(processes)
        s.close()  # as a test's own cleanup would, later: nothing left to do

    def test_a_job_in_a_process_group_of_its_own_is_ended(self):
        with h.XpDir() as xp:
            # Job control gives the background job a group of its own, which the hangup
            # at the pane's end does not reach.
            s = h.Session(xp, command="set -m; sleep 3600 & ./korvaxi")
            processes = self.started(s)
            self.assertEqual(len({os.getpgid(pid) for pid, _ in processes[1:]}), 3)
            s.close()
            self.assert_gone(processes)


if __name__ == "__main__":
    h.main()
