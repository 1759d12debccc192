"""A job-control shell in miniature, for tests that stop the program from outside.

    job_shell.py PROGRAM ARGS...

Runs PROGRAM as a foreground job in a process group of its own (as an interactive shell
does), so that a stop signal stops it. When it stops, the terminal goes back to this
process, as to a shell's prompt; SIGUSR1 then acts as `fg`: the terminal is handed to the
job again and it is continued. Ends with the job's exit status.
"""

import os
import signal
import sys

signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR1})
signal.signal(signal.SIGTTOU, signal.SIG_IGN)  # to take the terminal back from the job
ready_read, ready_write = os.pipe()
job = os.fork()
if job == 0:
    os.setpgid(0, 0)
    os.close(ready_write)
    os.read(ready_read, 1)  # the terminal is the job's now
    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGUSR1})
    os.execvp(sys.argv[1], sys.argv[1:])
os.setpgid(job, job)
os.tcsetpgrp(0, job)
os.write(ready_write, b"x")
while True:
    _, status = os.waitpid(job, os.WUNTRACED)
    if os.WIFSTOPPED(status):
        os.tcsetpgrp(0, os.getpgrp())
        signal.sigwait({signal.SIGUSR1})
        os.tcsetpgrp(0, job)
        os.killpg(job, signal.SIGCONT)
        continue
    sys.exit(os.WEXITSTATUS(status) if os.WIFEXITED(status) else 128 + os.WTERMSIG(status))
