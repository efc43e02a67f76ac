// The chosen patient's appointments from today on, as the line under the patient reads them
// ("Próximo turno: …"); the appointment being moved is left out. Null until they arrive, and
// when no patient is chosen.

import { useEffect, useState } from 'preact/hooks';

import { hostCall } from '../store';
import { todayInPractice } from '../ui/practiceTime';
import { upcomingText } from './bookingForm';

export function useUpcomingAppointments(patientDni: string, movingId: string | undefined): string | null {
  const [upcoming, setUpcoming] = useState<string | null>(null);
  useEffect(() => {
    setUpcoming(null);
    if (!patientDni) return;
    let current = true;
    hostCall('patientAppointments', { dni: patientDni })
      .then((card) => {
        if (!current) return;
        const rows = card.appointments.filter((row) => row.id !== movingId);
        setUpcoming(upcomingText(rows, todayInPractice()));
      })
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, [patientDni]);
  return upcoming;
}
