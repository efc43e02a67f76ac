// The agenda's toolbar: the day's navigation and heading, the day's figures, "Ver cancelados",
// "🖨 Imprimir" (the day's sheet), "📨 Avisos" (the round of notices), "📺 Pantalla de sala" (the
// waiting room's screen in a second window) and "+ Nuevo turno".

import { useNow } from './agendaClock';
import type { DayFigures } from './agendaDay';
import { nounFor } from '../ui/counted';
import { DateField } from '../ui/DateField';
import { ReasonButton } from '../ui/ReasonButton';
import { addDays, dayHeading, todayInPractice } from '../ui/practiceTime';

interface AgendaToolbarProps {
  date: string;
  onDate: (isoDate: string) => void;
  figures: DayFigures;
  showCancelled: boolean;
  onShowCancelled: (show: boolean) => void;
  canBook: boolean;
  bookingReady: boolean;
  onNewAppointment: () => void;
  printReady: boolean;
  onPrint: () => void;
  /** Null where the person does not send notices. */
  onNotices: (() => void) | null;
  /** Null where the person does not run the waiting room. */
  onCallScreen?: (() => void) | null;
}

export function AgendaToolbar(props: AgendaToolbarProps) {
  const { date, onDate, figures } = props;
  return (
    <div class="agenda-toolbar">
      <div class="date-nav">
        <button type="button" class="nav-arrow" aria-label="Día anterior" onClick={() => onDate(addDays(date, -1))}>
          ‹
        </button>
        <TodayButton date={date} onDate={onDate} />
        <button type="button" class="nav-arrow" aria-label="Día siguiente" onClick={() => onDate(addDays(date, 1))}>
          ›
        </button>
        <DateField class="date-field" label="Fecha" value={date} onValue={onDate} />
        <h1 class="day-heading">{dayHeading(date)}</h1>
      </div>
      <div class="agenda-tools">
        <p class="figures" data-tour="resumen">
          <span>
            <strong>{figures.booked}</strong> {nounFor(figures.booked, 'turno', 'turnos')}
          </span>
          <span>
            <strong>{figures.waiting}</strong> en sala
          </span>
          <span>
            <strong>{figures.attended}</strong> {nounFor(figures.attended, 'atendido', 'atendidos')}
          </span>
          <span>
            <strong>{figures.absent}</strong> {nounFor(figures.absent, 'ausente', 'ausentes')}
          </span>
        </p>
        <label class="check show-cancelled">
          <input
            type="checkbox"
            checked={props.showCancelled}
            onChange={(event) => props.onShowCancelled(event.currentTarget.checked)}
          />
          <span>Ver cancelados</span>
        </label>
        <ReasonButton
          class="print-button"
          blocked={props.printReady ? null : 'Se puede imprimir cuando la agenda termine de cargar.'}
          onClick={props.onPrint}
        >
          🖨 Imprimir
        </ReasonButton>
        {props.onNotices && (
          <button type="button" class="notices-button" onClick={props.onNotices}>
            📨 Avisos
          </button>
        )}
        {props.onCallScreen && (
          <button
            type="button"
            class="call-screen-button"
            aria-label="Pantalla de sala"
            title="Abre en otra ventana la pantalla que ven los pacientes en la sala: a quién se llama y a qué consultorio."
            onClick={props.onCallScreen}
          >
            📺<span class="wide-only"> Pantalla de sala</span>
          </button>
        )}
        {props.canBook && (
          <ReasonButton
            class="primary"
            data-tour="nuevo-turno"
            blocked={props.bookingReady ? null : 'Para dar turnos hace falta un profesional activo (Administración → Profesionales).'}
            onClick={props.onNewAppointment}
          >
            + Nuevo turno
          </ReasonButton>
        )}
      </div>
    </div>
  );
}

// Follows the clock, so that after midnight "Hoy" leads to the new day.
function TodayButton({ date, onDate }: { date: string; onDate: (isoDate: string) => void }) {
  const today = todayInPractice(useNow());
  return (
    <ReasonButton blocked={date === today ? 'Ya estás viendo el día de hoy.' : null} onClick={() => onDate(today)}>
      Hoy
    </ReasonButton>
  );
}
